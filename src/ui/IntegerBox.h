#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/SettingsTable.h"

class QLineEdit;

namespace velkaro {
class Prompt;
}

namespace velkaro::ui {

// The dialog framework's standard messages for a number box: one that holds no whole
// number, and one whose number lies outside what the box accepts. Every page and dialog
// refuses its number boxes with these.
inline constexpr std::string_view kIntegerMessage = "Please enter an integer.";
// "Please enter an integer between LOW and HIGH."
std::string integerRangeMessage(std::int64_t low, std::int64_t high);

// A number box: it takes digits only, typed or pasted.
void acceptDigitsOnly(QLineEdit* box);

// The whole number a box holds (blanks around it allowed), or nothing.
std::optional<std::int64_t> integerIn(const QLineEdit* box);

// Reads the box's number when it lies between low and high. Otherwise shows the standard
// message (warning icon), gives the box the focus with its text selected, and returns
// nothing, so that the caller keeps its page or dialog open.
std::optional<std::int64_t> readInteger(QLineEdit* box, std::int64_t low, std::int64_t high,
                                        Prompt& prompt);
// The same within a stored value's range (settingEntry(id).range).
std::optional<std::uint32_t> readInteger(QLineEdit* box, SettingRange range, Prompt& prompt);

}  // namespace velkaro::ui
