#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

#include "platform/sound/Player.h"
#include "platform/sound/WavClip.h"

namespace velkaro::sound {

// Plays clips through the desktop's sound server (PulseAudio, or PipeWire, which speaks
// the same protocol), with bounded waits throughout: a server that is missing is noticed
// at once, one that does not answer after the connect time-out; then clips are skipped
// without trying again for a while, so a notice never hangs on its sound. Never starts a
// server of its own. One clip at a time; callable from any thread.
class PulsePlayer final : public Player {
public:
    struct Options {
        std::string server;  // empty: the session's server (PULSE_SERVER and the like)
        std::chrono::milliseconds connectTimeout{2000};
        // After a failed connection, how long clips are skipped without a new attempt.
        std::chrono::milliseconds retryAfter{30000};
    };

    PulsePlayer();
    explicit PulsePlayer(Options options);
    ~PulsePlayer() override;
    PulsePlayer(const PulsePlayer&) = delete;
    PulsePlayer& operator=(const PulsePlayer&) = delete;

    // Plays one of the embedded clips.
    bool playClip(int id, std::stop_token stop) override;

private:
    class Connection;

    bool play(const WavClip& clip, const std::stop_token& stop);

    std::mutex mutex_;  // one clip at a time
    Options options_;
    std::unique_ptr<Connection> connection_;
    std::chrono::steady_clock::time_point retryAt_{};
};

}  // namespace velkaro::sound
