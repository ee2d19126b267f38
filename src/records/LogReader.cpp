/*
 * Turns the text of an event log into entries and a summary, and orders the entries for display.
 * readLog() skips the header and hands each further line to a LineParser; the six numbers found
 * become an instant, from which the entry's time fields are rebuilt. Each entry's instant is
 * carried to the next, because it settles which reading of a repeated autumn hour is meant, so
 * lines must be handled in file order.
 */
#include "records/LogReader.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

namespace velkaro {
namespace {

// The six numbers of a line as written.
struct Written {
    int year, month, day, hour, minute, second;
};

// Reads one line in the manner of "%d %d %d : %d %d %d : %s : " followed by the message.
class LineParser {
public:
    explicit LineParser(std::string_view line) : s_(line) {}

    // The parts are read left to right and the first that fails ends the attempt, so the outputs
    // count only when this returns true. "2024 03 05 : 14 07 09 : P : Disk full" gives the six
    // numbers, the word "P" and the message "Disk full". The message is all that remains, further
    // colons included.
    bool parse(Written& w, std::string& word, std::string& message) {
        const bool ok = number(w.year) && number(w.month) && number(w.day) && literal(':') &&
                        number(w.hour) && number(w.minute) && number(w.second) && literal(':') &&
                        nextWord(word) && literal(':');
        if (!ok) {
            return false;
        }
        skipSpace();
        message.assign(s_.substr(i_));
        return true;
    }

private:
    void skipSpace() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_])) != 0) {
            ++i_;
        }
    }
    bool number(int& value) {
        skipSpace();
        bool negative = false;
        if (i_ < s_.size() && (s_[i_] == '-' || s_[i_] == '+')) {
            negative = s_[i_++] == '-';
        }
        const std::size_t start = i_;
        long long v = 0;
        while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_])) != 0) {
            // The cap keeps a long run of digits from overflowing: the value stays at
            // 1,000,000,000, which fits an int, while the remaining digits are still consumed.
            v = std::min(v * 10 + (s_[i_++] - '0'), 1'000'000'000LL);
        }
        value = static_cast<int>(negative ? -v : v);
        return i_ > start;
    }
    bool literal(char c) {
        skipSpace();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool nextWord(std::string& word) {
        skipSpace();
        const std::size_t start = i_;
        // Only white space ends the word, so "P: text" reads as the word "P:" and the line then
        // fails for want of a colon.
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_])) == 0) {
            ++i_;
        }
        word.assign(s_.substr(start, i_ - start));
        return i_ > start;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

bool sameFields(const std::tm& t, const Written& w) {
    return t.tm_year == w.year - 1900 && t.tm_mon == w.month - 1 && t.tm_mday == w.day &&
           t.tm_hour == w.hour && t.tm_min == w.minute && t.tm_sec == w.second;
}

std::tm tmOf(const Written& w, int isDst) {
    std::tm t{};
    t.tm_year = w.year - 1900;
    t.tm_mon = w.month - 1;
    t.tm_mday = w.day;
    t.tm_hour = w.hour;
    t.tm_min = w.minute;
    t.tm_sec = w.second;
    t.tm_isdst = isDst;
    return t;
}

// The instant the local time stands for when read with summer time on (1) or off (0),
// if it names one that way.
std::optional<std::int64_t> instantAs(const Written& w, int isDst) {
    std::tm t = tmOf(w, isDst);
    const std::time_t e = std::mktime(&t);
    std::tm back{};
    // mktime() adjusts fields that do not fit instead of refusing them: noon in winter, read with
    // summer time on, becomes 11:00 where the shift is one hour. Converting back and comparing
    // rejects such a reading.
    if (localtime_r(&e, &back) == nullptr || !sameFields(back, w)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(e);
}

// The instant of a written local time. In the hour that repeats in autumn it names two;
// the later one is taken when the earlier would come before the previous entry.
std::int64_t instantOf(const Written& w, std::optional<std::int64_t> previous) {
    const auto standard = instantAs(w, 0);
    const auto summer = instantAs(w, 1);
    if (standard && summer && *standard != *summer) {
        const std::int64_t early = std::min(*standard, *summer);
        const std::int64_t late = std::max(*standard, *summer);
        // With a one-hour shift, after an entry at 02:50 summer time a line of 02:10 read early
        // would lie 40 minutes back, so the late reading, 20 minutes ahead, is taken. An early
        // reading equal to the previous instant is kept.
        return previous && early < *previous ? late : early;
    }
    if (standard || summer) {
        return standard ? *standard : *summer;
    }
    // A time the clock skipped in spring: the calendar decides, as for any other.
    std::tm t = tmOf(w, -1);
    // Impossible dates end here too, and mktime() normalises them: 30 February 2024 becomes 1
    // March.
    return static_cast<std::int64_t>(std::mktime(&t));
}

// The fields are derived from the instant, so that they agree with `epoch` even where mktime() had
// to adjust the written time.
LogTime logTimeOf(std::int64_t epoch) {
    const auto e = static_cast<std::time_t>(epoch);
    std::tm t{};
    localtime_r(&e, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, epoch};
}

// Relies on being called in file order: `first` is set once and the others are overwritten by each
// later match. An entry without a category equals none of the three, so it changes only the count,
// `first` and `last`.
void count(LogSummary& summary, const LogEntry& entry) {
    ++summary.entries;
    if (!summary.first) {
        summary.first = entry.time;
    }
    summary.last = entry.time;
    if (entry.category == EventCategory::Problem) {
        summary.lastProblem = entry.time;
    } else if (entry.category == EventCategory::Condition) {
        summary.lastCondition = entry.time;
    } else if (entry.category == EventCategory::Action) {
        summary.lastAction = entry.time;
    }
}

// The next line of `text` from `pos` without its line end; moves `pos` past it.
std::string_view nextLine(std::string_view text, std::size_t& pos) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    // After a last line without '\n' this is one past the size, where substr() would throw, so
    // callers test `pos` against the size before each call.
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace

LogContents readLog(std::string_view text) {
    LogContents contents;
    contents.summary.fileSize = text.size();
    std::size_t pos = 0;
    for (int header = 0; header < 2 && pos < text.size(); ++header) {
        nextLine(text, pos);
    }
    std::optional<std::int64_t> previous;
    while (pos < text.size()) {
        const std::string_view line = nextLine(text, pos);
        Written written{};
        LogEntry entry;
        if (!LineParser(line).parse(written, entry.categoryWord, entry.message)) {
            // A skipped line leaves `previous` alone and uses up no fileIndex, which numbers
            // entries, not lines.
            continue;
        }
        entry.fileIndex = contents.entries.size();
        // Only a single character can be a category letter, so a spelled-out "Problem" is kept as
        // an entry without a category.
        if (entry.categoryWord.size() == 1) {
            entry.category = categoryFromLetter(entry.categoryWord.front());
        }
        entry.time = logTimeOf(instantOf(written, previous));
        previous = entry.time.epoch;
        count(contents.summary, entry);
        contents.entries.push_back(std::move(entry));
    }
    return contents;
}

std::optional<LogContents> readLogFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file sets the fail bit of `text`, not of `in`, and so yields an empty log rather
    // than none.
    text << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return readLog(text.view());
}

bool earlierEntry(const LogEntry& a, const LogEntry& b) {
    if (a.time.epoch != b.time.epoch) {
        return a.time.epoch < b.time.epoch;
    }
    // The index breaks ties within a second, which gives a fixed order even under std::sort, which
    // is not stable.
    return a.fileIndex < b.fileIndex;
}

bool earlierInTheDay(const LogEntry& a, const LogEntry& b) {
    // The date is left out at first: 09:15:00 is second 33300 of any day, and entries that share
    // it fall back to the full order.
    if (a.time.secondOfDay() != b.time.secondOfDay()) {
        return a.time.secondOfDay() < b.time.secondOfDay();
    }
    return earlierEntry(a, b);
}

std::vector<LogEntry> listedNewestFirst(const LogContents& contents) {
    std::vector<LogEntry> listed;
    std::copy_if(contents.entries.begin(), contents.entries.end(), std::back_inserter(listed),
                 [](const LogEntry& e) { return e.category.has_value(); });
    // Swapping the arguments reverses both keys, so of two entries in the same second the later
    // line comes first.
    std::sort(listed.begin(), listed.end(),
              [](const LogEntry& a, const LogEntry& b) { return earlierEntry(b, a); });
    return listed;
}

}  // namespace velkaro
