#include "notify/AudioNotice.h"

#include "monitor/MonitorState.h"
#include "notify/EitherStop.h"
#include "notify/NoticeHost.h"
#include "platform/sound/Player.h"

namespace velkaro {

AudioNotice::AudioNotice(Deps deps) : d_(std::move(deps)) {}

void AudioNotice::runAudioNotice(const RuleEntry& notice, std::stop_token stop) {
    const EitherStop ends(stop, closing_.get_token());
    const AudioPattern pattern = d_.pattern();
    play(leadingClips(pattern, notice.firedName), ends.token());
    if (!ends.token().stop_requested()) {
        // A carried host's address is the one taken at dispatch; the connected host's is
        // read as this part begins.
        const std::string address = notice.host ? notice.host->hostAddress : d_.state.hostAddress();
        play(addressClips(pattern.ip, address), ends.token());
    }
}

void AudioNotice::play(const std::vector<int>& clips, const std::stop_token& stop) {
    for (const int clip : clips) {
        if (stop.stop_requested()) {
            return;
        }
        d_.player.playClip(clip, stop);
    }
}

}  // namespace velkaro
