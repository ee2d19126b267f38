#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velkaro {

// A range entry "first - last": the first address up to its third ".", and the last groups
// of the two addresses.
struct HostRange {
    std::string prefix;
    std::uint32_t first = 0;
    std::uint32_t last = 0;

    friend bool operator==(const HostRange&, const HostRange&) = default;
};

inline constexpr std::string_view kRangeSeparator = " - ";

// True when the text is written as a range (it holds " - ").
bool isRangeText(std::string_view text);

// Parses a range text. Lists are edited by hand too, so a text that has not three "." in each
// address, no digit after the third, or a last group above 255 is no range at all (nullopt):
// such an entry stands for no address. The prefix of the second address is not consulted.
std::optional<HostRange> parseRange(std::string_view text);

// The addresses an entry stands for, "%s.%d" for each last group from first to last; none
// when last < first or the range is malformed. Any other text stands for itself.
std::vector<std::string> expand(std::string_view text);

// Splits a range text for editing: the text before the first " - " and the text after it.
std::pair<std::string, std::string> splitRange(std::string_view text);

}  // namespace velkaro
