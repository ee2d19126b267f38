#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace velkaro {

// Date texts with English day and month names, whatever the operator's locale, and times
// of day in the operator's own format (LC_TIME), without touching the process's locale.

std::tm localTimeOf(std::int64_t secondsSinceEpoch);
// "%A, %B %#d, %Y": "Wednesday, March 20, 2002".
std::string longDateText(const std::tm& local);
// "%a, %b %#d, %Y": "Fri, Feb 22, 2002".
std::string shortDateText(const std::tm& local);
// The time of day in the operator's LC_TIME format ("16:38:22" in the C locale).
std::string timeOfDayText(const std::tm& local);
// A BIOS date "MM/DD/YY" as "%a, %b %#d, %Y"; years above 69 are 19xx, the rest 20xx.
// Returns "" for a text that does not hold such a date.
std::string biosDateText(std::string_view mmddyy);

}  // namespace velkaro
