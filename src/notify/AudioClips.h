#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace velkaro {

// The Audio page's three choices, each an index into its list.
struct AudioPattern {
    std::uint32_t prefix = 1;    // 0 nothing, 1 "attention", 2 "warning"
    std::uint32_t resource = 1;  // 0 nothing, 1 "resource [resource] triggered",
                                 // 2 "[resource] triggered", 3 "[resource]"
    std::uint32_t ip = 1;        // 0 nothing, 1 "on IP [IP]", 2 "IP [IP]", 3 the last group
};

// The clip that names the resource of a rule: the first of "CPU", "Memory", "Disk" and
// "Network" (in that order, with regard to case) found in its name; 0 when none is.
int resourceClip(std::string_view firedName);

// The clips before the address: the prefix, then the resource part.
std::vector<int> leadingClips(const AudioPattern& pattern, std::string_view firedName);

// The clips of the address part, for the address as it is when that part begins.
std::vector<int> addressClips(std::uint32_t ipPattern, std::string_view address);

// An address spoken character by character: "." and each digit; anything else is silent.
std::vector<int> spokenAddress(std::string_view text);

// Everything an audio notice plays, in order.
std::vector<int> noticeClips(const AudioPattern& pattern, std::string_view firedName,
                             std::string_view address);

}  // namespace velkaro
