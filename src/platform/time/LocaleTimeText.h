#pragma once

#include <ctime>
#include <string>

namespace velkaro {

// Dates and times of day in the operator's own formats (LC_TIME), read without touching
// the process's locale.

// The short date ("%m/%d/%y" in the C locale, "%d.%m.%Y" in German).
std::string localeDateText(const std::tm& local);
// The time of day ("%H:%M:%S" in the C locale).
std::string localeTimeText(const std::tm& local);

}  // namespace velkaro
