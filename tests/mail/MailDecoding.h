#pragma once

// Independent decoders for what the mail encoders write, used by the tests and the
// encoding fuzzer to check that what is written reads back to what was given.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velkaro::test {

inline int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower-case digits are not what the encoder writes
}

// `text` with every line end (CR LF, CR or LF) written as `lineEnd`: what a reader gets
// back for a text that was set with any line ends.
inline std::string WithLineEnds(std::string_view text, std::string_view lineEnd = "\r\n") {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += lineEnd;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Removes the extra "." that SMTP transparency put in front of each line beginning with
// ".", as the receiving server does.
inline std::string Unstuff(std::string_view data) {
    std::string out;
    bool lineStart = true;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (lineStart && data[i] == '.') {
            lineStart = false;
            continue;
        }
        out.push_back(data[i]);
        lineStart = data[i] == '\n' && i > 0 && data[i - 1] == '\r';
    }
    return out;
}

// Strict quoted-printable decoding: "=" CR LF is a soft break, "=" and two upper-case
// hexadecimal digits a byte; anything else malformed gives nothing.
inline std::optional<std::string> QuotedPrintableDecode(std::string_view encoded) {
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c != '=') {
            out.push_back(c);
            continue;
        }
        if (encoded.substr(i + 1, 2) == "\r\n") {
            i += 2;
            continue;
        }
        if (i + 2 >= encoded.size()) {
            return std::nullopt;
        }
        const int high = hexValue(encoded[i + 1]);
        const int low = hexValue(encoded[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

// Decodes a header value made of "Q" encoded words (folded or on one line) and plain
// text, dropping the white space between two adjacent encoded words. Returns the bytes
// and the charset of the last word; nothing when a word is malformed.
struct DecodedHeader {
    std::string text;
    std::string charset;
};

inline std::optional<DecodedHeader> DecodeHeaderWords(std::string_view value) {
    DecodedHeader out;
    std::size_t pos = 0;
    bool lastWasWord = false;
    std::string pendingSpace;
    while (pos < value.size()) {
        if (value.substr(pos, 2) == "=?") {
            const std::size_t cs = value.find('?', pos + 2);
            if (cs == std::string_view::npos || value.substr(cs, 3) != "?q?") {
                return std::nullopt;
            }
            const std::size_t end = value.find("?=", cs + 3);
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            out.charset = std::string(value.substr(pos + 2, cs - pos - 2));
            if (!lastWasWord) {
                out.text += pendingSpace;
            }
            pendingSpace.clear();
            std::string_view payload = value.substr(cs + 3, end - cs - 3);
            for (std::size_t i = 0; i < payload.size(); ++i) {
                if (payload[i] == '_') {
                    out.text.push_back(' ');
                } else if (payload[i] == '=') {
                    if (i + 2 >= payload.size()) return std::nullopt;
                    const int high = hexValue(payload[i + 1]);
                    const int low = hexValue(payload[i + 2]);
                    if (high < 0 || low < 0) return std::nullopt;
                    out.text.push_back(static_cast<char>(high * 16 + low));
                    i += 2;
                } else {
                    out.text.push_back(payload[i]);
                }
            }
            pos = end + 2;
            lastWasWord = true;
        } else if (value[pos] == ' ' || value[pos] == '\t' || value[pos] == '\r' ||
                   value[pos] == '\n') {
            if (value[pos] == ' ' || value[pos] == '\t') pendingSpace.push_back(value[pos]);
            ++pos;
        } else {
            out.text += pendingSpace;
            pendingSpace.clear();
            out.text.push_back(value[pos++]);
            lastWasWord = false;
        }
    }
    out.text += pendingSpace;
    return out;
}

}  // namespace velkaro::test
