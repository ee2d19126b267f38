// Texts cut to a byte limit without splitting a character.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/Utf8Cut.h"

namespace velkaro {
namespace {

TEST(Utf8Cut, CutsAtACharacterBoundary) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string expected;
    };
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abcdef", 3, "abc"},
        {"ab\xC3\xA9", 3, "ab"},          // é would be split
        {"ab\xC3\xA9", 4, "ab\xC3\xA9"},  // fits whole
        {"a\xE2\x82\xAC"
         "b",
         3, "a"},                     // € split after two of three bytes
        {"\xF0\x9F\x98\x80", 3, ""},  // a four-byte emoji
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cutUtf8(c.text, c.max), c.expected) << c.text << " " << c.max;
    }
}

}  // namespace
}  // namespace velkaro
