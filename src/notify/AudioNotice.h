#pragma once

#include <functional>
#include <stop_token>
#include <vector>

#include "notify/AudioClips.h"
#include "notify/NoticeRunners.h"

namespace velkaro {

class MonitorState;
namespace sound {
class Player;
}

// The spoken notice: the prefix and resource clips, then the address of the host as it
// is when that part begins, each clip played to its end before the next. A clip that
// cannot be played is skipped and the rest go on.
class AudioNotice final : public AudioNotifier {
public:
    struct Deps {
        sound::Player& player;
        MonitorState& state;
        std::function<AudioPattern()> pattern;  // read as each notice starts
    };

    explicit AudioNotice(Deps deps);
    void runAudioNotice(const RuleEntry& notice, std::stop_token stop) override;
    // The program is closing: a notice still speaking ends within its clip, and later
    // ones say nothing. Never undone.
    void requestStop() { closing_.request_stop(); }

private:
    void play(const std::vector<int>& clips, const std::stop_token& stop);

    Deps d_;
    std::stop_source closing_;
};

}  // namespace velkaro
