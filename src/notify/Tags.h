#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/ResourceModel.h"
#include "rules/RuleEntry.h"

namespace velkaro {

// The values the tags of a notice stand for, as they are when the notice is sent.
struct TagValues {
    std::string hostName;
    std::string address;
    UptimeParts uptime;
    std::string bootDate;
    std::string bootTime;
    std::uint32_t queryInterval = 0;     // QueryInterval, seconds
    std::uint32_t hostListInterval = 0;  // HostListInterval, minutes
    ResourceSample current;              // the latest sample
};

// The heaviest processes of the fired resource, one a line.
inline constexpr std::string_view kTopProcsTag = "#TOPPROCS#";

// Replaces the #...# tags in `text`, one tag after another in a fixed order, each at every
// occurrence from left to right. A value put in for a tag is not searched again for that tag;
// unknown tags stay as typed; tags match exactly, with regard to case.
std::string substituteTags(std::string_view text, const RuleEntry& notice, const TagValues& values);

}  // namespace velkaro
