/*
 * Percent-encodes a text byte by byte, with keptAsIs deciding which bytes pass unchanged.
 */
#include "web/FormEncoding.h"

namespace velkaro {
namespace {

bool keptAsIs(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    constexpr std::string_view kKept = "-_.!~*'();/?:@$,";
    return kKept.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string encodeFormText(std::string_view text) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 0x7F too:
        // 0xE9 becomes "%E9", a blank "%20".
        const auto c = static_cast<unsigned char>(ch);
        if (keptAsIs(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4U]);
            out.push_back(kHex[c & 0x0FU]);
        }
    }
    return out;
}

}  // namespace velkaro
