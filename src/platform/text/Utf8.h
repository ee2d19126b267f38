#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velkaro {

// Stands for a byte that begins no valid UTF-8 sequence.
inline constexpr std::uint32_t kMalformedUtf8 = 0xFFFFFFFF;

// Decodes the UTF-8 character at `text[pos]`: its length in bytes, with the code point
// stored, or 0 for a malformed sequence (stray continuation byte, overlong form,
// surrogate, code point above U+10FFFF, sequence cut short).
std::size_t decodeUtf8(std::string_view text, std::size_t pos, std::uint32_t& codePoint);

// Calls visit(bytes, codePoint) for each character of `text` in turn; a byte that begins
// no valid sequence comes alone, with kMalformedUtf8. Stops early, returning false, when
// visit returns false.
template <typename Visit>
bool forEachUtf8Character(std::string_view text, Visit visit) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::uint32_t codePoint = 0;
        std::size_t length = decodeUtf8(text, pos, codePoint);
        if (length == 0) {
            length = 1;
            codePoint = kMalformedUtf8;
        }
        if (!visit(text.substr(pos, length), codePoint)) {
            return false;
        }
        pos += length;
    }
    return true;
}

}  // namespace velkaro
