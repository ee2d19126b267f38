#pragma once

#include <string>
#include <string_view>

namespace velkaro {

// Comparisons that ignore the case of ASCII letters only: names of keys, values, counters,
// hosts and instances are compared this way everywhere, whatever the process locale.
[[nodiscard]] constexpr char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
[[nodiscard]] bool equalNoCase(std::string_view a, std::string_view b);
[[nodiscard]] bool startsWithNoCase(std::string_view text, std::string_view prefix);
[[nodiscard]] bool lessNoCase(std::string_view a, std::string_view b);

// The ordering of maps keyed by such names.
struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return lessNoCase(a, b); }
};

}  // namespace velkaro
