#pragma once

#include <stop_token>

namespace velkaro::sound {

// Plays the program's spoken clips one at a time.
class Player {
public:
    virtual ~Player() = default;
    // Plays the clip with this number to its end and returns then; false at once when it
    // cannot be played (no sound server, an unknown number), or when `stop` is requested
    // while it plays (the sound ends then too).
    virtual bool playClip(int id, std::stop_token stop) = 0;
};

}  // namespace velkaro::sound
