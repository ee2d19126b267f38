#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace velkaro {

// An argument of a program message: text or a whole number.
using MessageArg = std::variant<std::string_view, std::int64_t>;

// Substitutes the arguments into `format` in the manner of printf, for the conversions the
// program's own messages use (%s, %d, %u, %%). Only `format` is interpreted: a "%" inside an
// argument is copied unchanged. A conversion without an argument, or of the wrong kind, is
// written as it stands rather than read from nowhere.
std::string formatMessage(std::string_view format, std::initializer_list<MessageArg> args);

}  // namespace velkaro
