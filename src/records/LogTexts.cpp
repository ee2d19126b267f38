/*
 * Produces the texts shown for log entries and for the summary. Dates and times go from a LogTime
 * through tmOf() to the locale formatters.
 */
#include "records/LogTexts.h"

#include <fmt/format.h>

#include <ctime>

#include "platform/time/LocaleTimeText.h"

namespace velkaro {
namespace {

// Starts from the instant, because localtime_r() also fills in the weekday and the summer time
// flag, which LogTime does not carry.
std::tm tmOf(const LogTime& time) {
    const auto e = static_cast<std::time_t>(time.epoch);
    std::tm t{};
    localtime_r(&e, &t);
    return t;
}

std::string momentText(const std::optional<LogTime>& time) {
    if (!time) {
        return "N/A";
    }
    return fmt::format("{} ({})", logDateText(*time), logTimeText(*time));
}

}  // namespace

std::string logDateText(const LogTime& time) {
    return localeDateText(tmOf(time));
}

std::string logTimeText(const LogTime& time) {
    return localeTimeText(tmOf(time));
}

// For an unknown category the view points into `entry`, so it must not outlive it.
std::string_view typeText(const LogEntry& entry) {
    return entry.category ? nameOf(*entry.category) : std::string_view(entry.categoryWord);
}

// The size is divided as an integer: 2047 bytes show as 1 kB, 1023 as 0.
std::array<LogSummaryLine, 6> summaryLines(const LogSummary& s) {
    return {{
        {"First Entry:", momentText(s.first)},
        {"Last Entry:", momentText(s.last)},
        {"Entries:", fmt::format("{} ({} kB)", s.entries, s.fileSize / 1024)},
        {"Last Problem:", momentText(s.lastProblem)},
        {"Last Condition:", momentText(s.lastCondition)},
        {"Last Action:", momentText(s.lastAction)},
    }};
}

}  // namespace velkaro
