/*
 * Builds a one-line form of a text, character by character, with one "?" for each control
 * character or malformed byte.
 */
#include "platform/text/PrintableText.h"

#include <cstdint>

#include "platform/text/Utf8.h"

namespace velkaro {

namespace {

bool isControl(std::uint32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

}  // namespace

std::string printableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachUtf8Character(text, [&out](std::string_view bytes, std::uint32_t codePoint) {
        // The malformed marker lies outside the control ranges, so it needs its own test.
        if (codePoint == kMalformedUtf8 || isControl(codePoint)) {
            out.push_back('?');
        } else {
            out.append(bytes);
        }
        return true;
    });
    return out;
}

}  // namespace velkaro
