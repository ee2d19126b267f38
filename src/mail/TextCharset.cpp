/*
 * Prepares program text for a mail message by walking it one UTF-8 character at a time and
 * building a new string or a yes/no answer from the code points.
 */
#include "mail/TextCharset.h"

#include <cstdint>

#include "platform/text/Utf8.h"

namespace velkaro::mail {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachUtf8Character(text, [&](std::string_view bytes, std::uint32_t codePoint) {
        out.append(codePoint == kMalformedUtf8 ? kReplacement : bytes);
        return true;
    });
    return out;
}

bool fitsLatin1(std::string_view text) {
    // The first character above 0xFF makes the callback return false, which becomes the result of
    // the whole walk.
    return forEachUtf8Character(
        text, [](std::string_view, std::uint32_t codePoint) { return codePoint <= 0xFF; });
}

std::string utf8ToLatin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachUtf8Character(text, [&](std::string_view, std::uint32_t codePoint) {
        // U+00E9, two bytes in UTF-8, becomes the single byte 0xE9; U+20AC does not fit and
        // becomes '?'.
        out.push_back(codePoint <= 0xFF ? static_cast<char>(codePoint) : '?');
        return true;
    });
    return out;
}

std::string toCharset(std::string_view text, std::string_view charset) {
    // The name must match exactly, lower case included; with any other name the bytes are copied
    // unchanged.
    return charset == kLatin1Charset ? utf8ToLatin1(text) : std::string(text);
}

}  // namespace velkaro::mail
