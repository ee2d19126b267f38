#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velkaro {

// The longest prefix of `text` that fits in `maxBytes` without splitting a UTF-8
// sequence (the limits of tray texts are in bytes).
inline std::string cutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return std::string(text);
    }
    std::size_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) {
        --end;
    }
    return std::string(text.substr(0, end));
}

}  // namespace velkaro
