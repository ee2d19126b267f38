#include "mail/TextCharset.h"

#include <cstdint>

namespace velkaro::mail {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Decodes one UTF-8 character at `text[pos]`. Returns its length in bytes and stores the
// code point, or returns 0 for a malformed sequence.
std::size_t decodeOne(std::string_view text, std::size_t pos, std::uint32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(pos);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (pos + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

constexpr std::uint32_t kMalformed = 0xFFFFFFFF;

// Calls visit(bytes, codePoint) for each character in turn; a byte that begins no valid
// sequence comes alone, as kMalformed. Stops early when visit returns false.
template <typename Visit>
bool forEachCharacter(std::string_view text, Visit visit) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::uint32_t codePoint = 0;
        std::size_t length = decodeOne(text, pos, codePoint);
        if (length == 0) {
            length = 1;
            codePoint = kMalformed;
        }
        if (!visit(text.substr(pos, length), codePoint)) {
            return false;
        }
        pos += length;
    }
    return true;
}

}  // namespace

std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachCharacter(text, [&](std::string_view bytes, std::uint32_t codePoint) {
        out.append(codePoint == kMalformed ? kReplacement : bytes);
        return true;
    });
    return out;
}

bool fitsLatin1(std::string_view text) {
    return forEachCharacter(
        text, [](std::string_view, std::uint32_t codePoint) { return codePoint <= 0xFF; });
}

std::string utf8ToLatin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachCharacter(text, [&](std::string_view, std::uint32_t codePoint) {
        out.push_back(codePoint <= 0xFF ? static_cast<char>(codePoint) : '?');
        return true;
    });
    return out;
}

std::string toCharset(std::string_view text, std::string_view charset) {
    return charset == kLatin1Charset ? utf8ToLatin1(text) : std::string(text);
}

}  // namespace velkaro::mail
