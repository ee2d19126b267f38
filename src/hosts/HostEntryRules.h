#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velkaro {

// What the Add Host dialog checks before it looks a new entry up.
enum class EntryCheck { Ok, InvalidHostName, InvalidAddress, DifferentNet, InvalidRange };

// The operator's message for a failed check ("" for Ok).
std::string_view messageOf(EntryCheck check);

// A single host: not empty, only letters, digits, "-" and ".".
EntryCheck checkHostName(std::string_view text);

// The four groups of a range address as typed; nullopt unless the text has only digits
// and ".", exactly three "." and every group (an empty group reads as 0) within 0 to 255.
std::optional<std::array<std::string, 4>> addressGroups(std::string_view address);

// A range: both addresses valid, the first three groups equal as text, the last group of the
// first smaller than that of the second.
EntryCheck checkRange(std::string_view firstAddress, std::string_view lastAddress);

// The value of one address group as the checks read it (empty reads as 0).
unsigned groupValue(std::string_view group);

}  // namespace velkaro
