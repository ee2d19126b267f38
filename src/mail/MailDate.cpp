/*
 * Both overloads end in one format call: the one for a moment only fills in the local time and its
 * UTC offset and passes them on.
 */
#include "mail/MailDate.h"

#include <fmt/format.h>

namespace velkaro::mail {

namespace {

// Our own tables: the names are English whatever the locale, and no locale is switched.
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string formatMailDate(const std::tm& local, long utcOffsetSeconds) {
    const char sign = utcOffsetSeconds < 0 ? '-' : '+';
    const long magnitude = utcOffsetSeconds < 0 ? -utcOffsetSeconds : utcOffsetSeconds;
    // Seconds of the offset are dropped: 19800 gives 330 minutes, written +0530.
    const long minutes = magnitude / 60;
    // The second modulo keeps a table index in range for a negative field: -1 % 7 is -1, and (-1 +
    // 7) % 7 is 6.
    return fmt::format("{}, {:02d} {} {:04d} {:02d}:{:02d}:{:02d} {}{:02d}{:02d}",
                       kDays[((local.tm_wday % 7) + 7) % 7], local.tm_mday,
                       kMonths[((local.tm_mon % 12) + 12) % 12], local.tm_year + 1900,
                       local.tm_hour, local.tm_min, local.tm_sec, sign, minutes / 60, minutes % 60);
}

std::string formatMailDate(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return formatMailDate(local, local.tm_gmtoff);
}

}  // namespace velkaro::mail
