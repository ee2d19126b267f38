/*
 * Compares strings byte by byte after lowering A to Z, so bytes outside ASCII must match exactly.
 * Two names that equalNoCase() calls equal are also neither less nor greater in lessNoCase().
 */
#include "platform/text/NoCase.h"

#include <algorithm>

namespace velkaro {

bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

bool lessNoCase(std::string_view a, std::string_view b) {
    // A plain loop: this runs for every map look-up of keys and values.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        const char x = lowerAscii(a[i]);
        const char y = lowerAscii(b[i]);
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

}  // namespace velkaro
