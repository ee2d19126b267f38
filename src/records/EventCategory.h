#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velkaro {

enum class EventCategory { Information, Problem, Condition, Action };

// The letter in the file, the bit in LogDetails and the name shown to the operator.
char letterOf(EventCategory category);
std::uint32_t bitOf(EventCategory category);
std::string_view nameOf(EventCategory category);
std::optional<EventCategory> categoryFromLetter(char letter);

}  // namespace velkaro
