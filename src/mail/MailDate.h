#pragma once

#include <ctime>
#include <string>

namespace velkaro::mail {

// "Fri, 17 May 2002 14:03:22 +0200": the broken-down local time with English day and
// month names, and the offset of local time from UTC (east positive, daylight saving
// included) as a sign and four digits.
std::string formatMailDate(const std::tm& local, long utcOffsetSeconds);

// The same for a moment, in the process's local time zone.
std::string formatMailDate(std::time_t when);

}  // namespace velkaro::mail
