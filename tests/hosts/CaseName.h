#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace velkaro::test {

// A readable name for a case of a table test: its index and the letters and digits of
// `text` (anything else becomes "_", as test names allow no more).
inline std::string caseName(std::size_t index, std::string_view text) {
    std::string name = "n" + std::to_string(index) + "_";
    for (char c : text) {
        name += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
    }
    return name;
}

}  // namespace velkaro::test
