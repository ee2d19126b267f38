#pragma once

#include <array>
#include <string>
#include <string_view>

#include "records/LogReader.h"

namespace velkaro {

// What the log viewer and `velkaro-cli log` show of the log, dates and times in the
// operator's own formats.

std::string logDateText(const LogTime& time);
std::string logTimeText(const LogTime& time);
// "Information", "Problem", "Condition", "Action", or the word as read.
std::string_view typeText(const LogEntry& entry);

// One box of the "Information" group: its label ("First Entry:") and its text.
struct LogSummaryLine {
    std::string_view label;
    std::string text;
};
// First Entry, Last Entry, Entries, Last Problem, Last Condition, Last Action.
std::array<LogSummaryLine, 6> summaryLines(const LogSummary& summary);

}  // namespace velkaro
