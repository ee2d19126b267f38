#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/EventCategory.h"

namespace velkaro {

// A moment of the log: the local date and time as the line gives them, and the instant
// they stand for.
struct LogTime {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::int64_t epoch = 0;  // seconds since 1970

    [[nodiscard]] int secondOfDay() const { return (hour * 60 + minute) * 60 + second; }
};

// One event line of the log.
struct LogEntry {
    std::size_t fileIndex = 0;  // its place among the entries of the file, from 0
    std::string categoryWord;   // as read: "I", "P", "C", "A", or a word of another writer
    std::optional<EventCategory> category;  // none for another word: counted, not listed
    LogTime time;
    std::string message;
};

struct LogSummary {
    std::size_t entries = 0;     // lines read as entries, listed or not
    std::uint64_t fileSize = 0;  // bytes, header included
    std::optional<LogTime> first;
    std::optional<LogTime> last;
    std::optional<LogTime> lastProblem;
    std::optional<LogTime> lastCondition;
    std::optional<LogTime> lastAction;
};

struct LogContents {
    std::vector<LogEntry> entries;  // in file order, those of unknown categories included
    LogSummary summary;
};

// Reads the text of an event log: the first two lines are the header, whatever they hold;
// each later line that has the form of an event is an entry, however long; other lines
// (empty ones, text of another program) are passed over. Local times are read in the
// process's time zone. A time of the hour that repeats when summer time ends is taken as
// the earlier of its two instants unless that would put it before the entry above it: a
// log is written in time order.
LogContents readLog(std::string_view text);
// The same for a file; none when it cannot be read.
std::optional<LogContents> readLogFile(const std::string& path);

// The order of the Date column: by instant, entries of the same second in file order.
bool earlierEntry(const LogEntry& a, const LogEntry& b);
// The order of the Time column: by time of day, then as the Date column.
bool earlierInTheDay(const LogEntry& a, const LogEntry& b);
// The entries that the viewer lists (the known categories), newest first.
std::vector<LogEntry> listedNewestFirst(const LogContents& contents);

}  // namespace velkaro
