#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "rules/RuleEntry.h"

namespace velkaro {

struct MonitorSnapshot;

inline constexpr std::size_t kBalloonTitleMax = 63;
inline constexpr std::size_t kBalloonTextMax = 255;
inline constexpr int kBalloonSeconds = 10;

// What the "Resource Triggered" dialog shows, line by line.
struct TriggeredDetails {
    std::string hostName;
    std::string address;
    std::string uptime;    // "%d days, %d hours, %d minutes, %d seconds"
    std::string bootTime;  // "%s (%s)": the boot date and time
    std::string resource;
    std::string currentValue;
    std::string triggerValue;
    std::string processes;  // the heaviest processes, one a line
};

// What the "Processes" group shows when the firing sample read no process (the Top 10 was
// off): they are read for the e-mail only.
inline constexpr const char* kProcessesNotRead = "(not read: the Top 10 was off)";

// Every text of one visual notice, taken once as it starts.
struct VisualNoticeTexts {
    std::string balloonTitle;  // cut to kBalloonTitleMax bytes
    std::string balloonText;   // cut to kBalloonTextMax bytes
    std::string barText;
    TriggeredDetails details;
};

VisualNoticeTexts visualNoticeTexts(const MonitorSnapshot& now, const RuleEntry& notice);

// The red intensities of one pulse of the bar: eleven frames fading in, eleven out.
inline constexpr std::size_t kPulseFrames = 22;
constexpr std::array<int, kPulseFrames> pulseReds() {
    std::array<int, kPulseFrames> reds{};
    for (std::size_t i = 0; i < 11; ++i) {
        reds[i] = static_cast<int>(i) * 25;             // 0, 25 ... 250
        reds[11 + i] = 255 - static_cast<int>(i) * 25;  // 255, 230 ... 5
    }
    return reds;
}

}  // namespace velkaro
