/*
 * Turns the audio choices, a rule's name and a host address into an ordered list of clip numbers;
 * nothing is played here. The list has two halves, the leading words and the address, which
 * noticeClips joins. They are also callable one by one, so that AudioNotice can play the first
 * half before it reads the address for the second. The functions keep no state.
 */
#include "notify/AudioClips.h"

#include <array>
#include <utility>

#include "platform/sound/ClipIds.h"

namespace velkaro {

int resourceClip(std::string_view firedName) {
    static constexpr std::array<std::pair<std::string_view, int>, 4> kWords = {{
        {"CPU", sound::kClipCpu},
        {"Memory", sound::kClipMemory},
        {"Disk", sound::kClipDisk},
        {"Network", sound::kClipNetwork},
    }};
    // The table's order decides, not the position in the name: "Network Disk" gives the Disk clip,
    // because "Disk" is tried before "Network".
    for (const auto& [word, clip] : kWords) {
        if (firedName.find(word) != std::string_view::npos) {
            return clip;
        }
    }
    return 0;
}

std::vector<int> leadingClips(const AudioPattern& pattern, std::string_view firedName) {
    std::vector<int> clips;
    if (pattern.prefix == 1) {
        clips.push_back(sound::kClipAttention);
    } else if (pattern.prefix == 2) {
        clips.push_back(sound::kClipWarning);
    }
    // 0 and values out of range both end here, leaving the prefix clip at most.
    if (pattern.resource < 1 || pattern.resource > 3) {
        return clips;
    }
    if (pattern.resource == 1) {
        clips.push_back(sound::kClipResource);
    }
    // A name without a known word adds no clip: choice 1 then says just "resource triggered", and
    // choice 3 adds nothing to the prefix.
    if (const int named = resourceClip(firedName); named != 0) {
        clips.push_back(named);
    }
    if (pattern.resource != 3) {
        clips.push_back(sound::kClipTriggered);
    }
    return clips;
}

std::vector<int> spokenAddress(std::string_view text) {
    std::vector<int> clips;
    for (const char c : text) {
        if (c == '.') {
            clips.push_back(sound::kClipDot);
        } else if (c >= '0' && c <= '9') {
            clips.push_back(sound::kClipDigits[static_cast<std::size_t>(c - '0')]);
        }
    }
    return clips;
}

std::vector<int> addressClips(std::uint32_t ipPattern, std::string_view address) {
    std::vector<int> clips;
    switch (ipPattern) {
        case 1:
            clips = {sound::kClipOn, sound::kClipIp};
            break;
        case 2:
            clips = {sound::kClipIp};
            break;
        case 3: {
            const std::size_t dot = address.rfind('.');
            // One past the dot, so the dot itself is not spoken: a text ending in ".25" gives the
            // clips for 2 and 5. Without a dot the whole text is spoken.
            return spokenAddress(dot == std::string_view::npos ? address : address.substr(dot + 1));
        }
        default:
            return clips;
    }
    const std::vector<int> spoken = spokenAddress(address);
    clips.insert(clips.end(), spoken.begin(), spoken.end());
    return clips;
}

std::vector<int> noticeClips(const AudioPattern& pattern, std::string_view firedName,
                             std::string_view address) {
    std::vector<int> clips = leadingClips(pattern, firedName);
    const std::vector<int> tail = addressClips(pattern.ip, address);
    clips.insert(clips.end(), tail.begin(), tail.end());
    return clips;
}

}  // namespace velkaro
