// Names from hosts and processes shown on one line: control characters and invalid bytes
// become "?", whole multi-byte characters stay.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/PrintableText.h"

namespace velkaro {
namespace {

// Compares the whole result for each input, which fixes what is kept as well as how many question
// marks replace a damaged sequence.
TEST(printableText, ControlCharactersAndInvalidBytesBecomeQuestionMarks) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"plain ASCII stays", "host-1.example (10.0.0.1)", "host-1.example (10.0.0.1)"},
        {"CR LF of a forged line", "x\r\n2026 01 01 : 00 00 00 : C : fake",
         "x??2026 01 01 : 00 00 00 : C : fake"},
        {"NUL, tab, escape and DEL", std::string("a\0b\tc\x1B[31md\x7F", 12), "a?b?c?[31md?"},
        {"C1 controls by code point (U+0085, U+009B)", "a\xC2\x85z\xC2\x9B", "a?z?"},
        {"U+00A0 just above the C1 range stays", "a\xC2\xA0z", "a\xC2\xA0z"},
        {"em dash E2 80 94 stays whole", "a \xE2\x80\x94 b", "a \xE2\x80\x94 b"},
        {"four-byte character stays", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"stray continuation byte", "a\x80z", "a?z"},
        {"lone C1 byte is invalid UTF-8, not a character", "a\x9B[2Jz", "a?[2Jz"},
        {"sequence cut short", "a\xE2\x80", "a??"},
        {"overlong NUL", "\xC0\x80", "??"},
        {"surrogate", "\xED\xA0\x80", "???"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printableText(c.input), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace velkaro
