// The mail encoders on arbitrary text: what they write must read back to what was given
// (after the receiving server removes the transparency dots), and must never hold a line
// that a relay could damage or a header line of its own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../tests/mail/MailDecoding.h"
#include "mail/MailEncoding.h"
#include "mail/TextCharset.h"

namespace {

using namespace velkaro::mail;
using velkaro::test::DecodeHeaderWords;
using velkaro::test::QuotedPrintableDecode;
using velkaro::test::Unstuff;
using velkaro::test::WithLineEnds;

// Names the broken property before stopping, so a crash report says what went wrong.
#define check(condition)                                      \
    do {                                                      \
        if (!(condition)) {                                   \
            std::fprintf(stderr, "broken: %s\n", #condition); \
            std::abort();                                     \
        }                                                     \
    } while (false)

// Every line of `wire` (split at CR LF) is at most `limit` long, holds no other CR or LF
// and does not end in white space.
void checkLines(const std::string& wire, std::size_t limit) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = wire.find("\r\n", start);
        const std::string_view line =
            std::string_view(wire).substr(start, end == std::string::npos ? end : end - start);
        check(line.size() <= limit);
        check(line.find_first_of("\r\n") == std::string_view::npos);
        check(line.empty() || (line.back() != ' ' && line.back() != '\t'));
        if (end == std::string::npos) return;
        start = end + 2;
    }
}

void checkHeader(const std::string& encoded, std::string_view value, bool folds) {
    // Only folds (CR LF and a blank) may break the value onto another line.
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '\n') check(i > 0 && encoded[i - 1] == '\r');
        if (encoded[i] == '\r') {
            check(folds && encoded.compare(i, 3, "\r\n ") == 0);
        }
    }
    const std::string single = singleLine(value);
    bool high = false;
    for (const char c : single) high = high || static_cast<unsigned char>(c) > 127;
    if (!high) return;
    const auto decoded = DecodeHeaderWords(encoded);
    check(decoded.has_value());
    check(decoded->text == single);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // A body: set through PrepareText, encoded, carried (dots removed), decoded.
    const std::string wire = QuotedPrintableEncode(PrepareText(input));
    const std::string received = Unstuff(wire);
    checkLines(received, 76);
    const auto decoded = QuotedPrintableDecode(received);
    check(decoded.has_value());
    check(*decoded == WithLineEnds(input));

    // Any text straight into the encoder keeps lines safe too (a stuffed dot may add one).
    checkLines(QuotedPrintableEncode(input), 77);

    // Header values in both charsets; a UTF-8 value is made valid first, as the message
    // does, so that words are cut between characters.
    checkHeader(HeaderWordEncode(input, "iso-8859-1"), input, true);
    const std::string utf8 = validUtf8(input);
    const std::string subject = HeaderWordEncode(utf8, "utf-8");
    checkHeader(subject, utf8, true);
    const bool encoded = subject != singleLine(utf8);
    for (std::size_t at = encoded ? subject.find("=?") : std::string::npos; at != std::string::npos;
         at = subject.find("=?", at + 2)) {
        const std::size_t end = subject.find("?=", subject.find("?q?", at) + 3);
        check(end != std::string::npos && end + 2 - at <= 75);
        const auto word = DecodeHeaderWords(subject.substr(at, end + 2 - at));
        check(word.has_value() && validUtf8(word->text) == word->text);
        at = end;
    }
    const std::string name = displayNameEncode(utf8, "utf-8");
    checkHeader(name, utf8, true);
    return 0;
}
