/*
 * Forms date texts from fixed English name tables and leaves the time of day to the locale. The
 * formatting functions expect a filled-in std::tm, weekday included, which localTimeOf gives for
 * an instant and mktime gives for a parsed BIOS date.
 */
#include "monitor/DateTexts.h"

#include <fmt/format.h>

#include <array>
#include <charconv>

#include "platform/time/LocaleTimeText.h"

namespace velkaro {

namespace {

constexpr std::array<std::string_view, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

std::string_view dayName(const std::tm& t) {
    // The remainder keeps the index within the table, so at() does not throw even for a tm_wday
    // out of range.
    return kDays.at(static_cast<std::size_t>(t.tm_wday) % kDays.size());
}
std::string_view monthName(const std::tm& t) {
    return kMonths.at(static_cast<std::size_t>(t.tm_mon) % kMonths.size());
}

int numberAt(std::string_view text) {
    int value = 0;
    // Parsing stops at the first character that is not a digit, so "20/02" gives 20; a text
    // without leading digits leaves 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

std::tm localTimeOf(std::int64_t secondsSinceEpoch) {
    const auto t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

std::string longDateText(const std::tm& t) {
    return fmt::format("{}, {} {}, {}", dayName(t), monthName(t), t.tm_mday, t.tm_year + 1900);
}

std::string shortDateText(const std::tm& t) {
    return fmt::format("{}, {} {}, {}", dayName(t).substr(0, 3), monthName(t).substr(0, 3),
                       t.tm_mday, t.tm_year + 1900);
}

std::string timeOfDayText(const std::tm& t) {
    return localeTimeText(t);
}

std::string biosDateText(std::string_view s) {
    // The year is the last two characters, the day starts five from the end and the
    // month eight from the end, as "MM/DD/YY" has them.
    // Anything but "MM/DD/YY" at the end (a four-digit year, another order) shows no
    // date rather than a wrong one.
    if (s.size() < 8) {
        return "";
    }
    const std::string_view tail = s.substr(s.size() - 8);
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const bool slot = i == 2 || i == 5;
        // "03/20/2002" is turned away here: its last eight characters are "/20/2002", with a slash
        // where the first digit belongs.
        if (slot ? tail[i] != '/' : (tail[i] < '0' || tail[i] > '9')) {
            return "";
        }
    }
    const int yy = numberAt(s.substr(s.size() - 2));
    const int day = numberAt(s.substr(s.size() - 5));
    const int month = numberAt(s.substr(s.size() - 8));
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return "";
    }
    std::tm t{};
    // tm_year counts from 1900: 02 becomes 2002 and is stored as 102, while 70 becomes 1970 and is
    // stored as 70.
    t.tm_year = (yy > 69 ? 1900 + yy : 2000 + yy) - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_isdst = -1;
    // mktime also fills in tm_wday, which the parsed text lacks and shortDateText needs.
    std::tm normalised = t;
    if (std::mktime(&normalised) == static_cast<std::time_t>(-1)) {
        return "";
    }
    return shortDateText(normalised);
}

}  // namespace velkaro
