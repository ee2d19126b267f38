/*
 * Checks how the feedback form's request body is put together, without any network. The first
 * tests cover the escaping of single texts and of the comment, the next ones the complete body
 * built from system facts and the user's choices. The last ones cover where those facts come from:
 * the kernel release, the locale and the host facts. All expected values are written out in full,
 * so a change in the format shows up here.
 */
#include <gtest/gtest.h>

#include "web/FeedbackForm.h"
#include "web/FormEncoding.h"
#include "web/SystemFacts.h"

namespace velkaro {
namespace {

// The characters & = + # and % have a meaning of their own in a form body and must be escaped,
// while : @ $ , / ? and ; pass unchanged.
TEST(FormEncodingTest, BlanksPercentAndFieldSeparatorsAreEscaped) {
    EXPECT_EQ(encodeFormText("2:03:22 PM"), "2:03:22%20PM");
    EXPECT_EQ(encodeFormText("100%"), "100%25");
    EXPECT_EQ(encodeFormText("ops@example.org"), "ops@example.org");
    EXPECT_EQ(encodeFormText("$5, /path?;"), "$5,%20/path?;");
    EXPECT_EQ(encodeFormText("a&b=c+d#e"), "a%26b%3Dc%2Bd%23e");
    EXPECT_EQ(encodeFormText("<\"{|}\\^[]`>"), "%3C%22%7B%7C%7D%5C%5E%5B%5D%60%3E");
    EXPECT_EQ(encodeFormText("\t\r\n"), "%09%0D%0A");
    EXPECT_EQ(encodeFormText("\xC3\xA9"), "%C3%A9");  // é, byte by byte
}

// encodeFormText would turn the break into %0D%0A; encodeComment leaves it raw and escapes only
// the text around it.
TEST(FeedbackFormTest, ACommentOfTwoLinesKeepsARawLineBreak) {
    EXPECT_EQ(encodeComment("Works well.\r\nThank you"), "Works%20well.\r\nThank%20you");
    // The text box gives bare line feeds; they are line breaks all the same.
    EXPECT_EQ(encodeComment("One\nTwo words"), "One\r\nTwo%20words");
}

TEST(FeedbackFormTest, TheBodyInItsOrder) {
    SystemFacts facts;
    facts.majorVersion = 6;
    facts.minorVersion = 1;
    facts.build = 0;
    facts.languageId = 0x0409;
    facts.additional = "Debian GNU/Linux 12 (bookworm)";
    FeedbackChoices choices{"A bug", "Not a problem", "At work", "ops@example.org",
                            "Line one\r\nLine two"};
    // The choices are escaped but `additional` is not: its blanks and brackets appear as they are.
    EXPECT_EQ(buildFeedbackBody(facts, choices),
              "app_name=Velkaro&app_version=2.1&ostype=Linux&version=6.1&build=0&langid=0x0409"
              "&additional=Debian GNU/Linux 12 (bookworm)&about=A%20bug&problem=Not%20a%20problem"
              "&used=At%20work&email=ops@example.org&comment=Line%20one\r\nLine%20two");
}

TEST(FeedbackFormTest, AnUnknownLanguageIsZeroInTheFormsFormat) {
    const std::string body = buildFeedbackBody(SystemFacts{}, FeedbackChoices{});
    // The # flag adds 0x only to values other than zero, so 0 is filled up to six zeros while
    // 0x409 gives 0x0409.
    EXPECT_NE(body.find("&langid=000000&"), std::string::npos) << body;  // "%#06x" of 0
}

TEST(SystemFactsTest, KernelReleaseGivesVersionAndBuild) {
    struct Case {
        const char* release;
        int major, minor, build;
    };
    // The first three numbers count and parts that are absent stay 0: "0-18-amd64" gives build 0,
    // and "153.1" gives 153.
    const Case cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
        {"6.8", 6, 8, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SystemFacts f;
        parseKernelRelease(c.release, f);
        EXPECT_EQ(f.majorVersion, c.major) << c.release;
        EXPECT_EQ(f.minorVersion, c.minor) << c.release;
        EXPECT_EQ(f.build, c.build) << c.release;
    }
}

// Encoding and modifier play no part, and a language without a region gets the same value as
// de_DE. Names that give no known language yield 0.
TEST(SystemFactsTest, LanguageFromTheLocale) {
    EXPECT_EQ(languageIdOf("en_US.UTF-8"), 0x0409);
    EXPECT_EQ(languageIdOf("en_GB"), 0x0809);
    EXPECT_EQ(languageIdOf("de_DE.UTF-8@euro"), 0x0407);
    EXPECT_EQ(languageIdOf("de"), 0x0407);
    EXPECT_EQ(languageIdOf("C.UTF-8"), 0);
    EXPECT_EQ(languageIdOf("POSIX"), 0);
    EXPECT_EQ(languageIdOf("xx_YY"), 0);
    EXPECT_EQ(languageIdOf(""), 0);
}

TEST(SystemFactsTest, FromTheLocalSourcesFacts) {
    perf::HostFacts host;
    host.kernelRelease = "6.1.0-18-amd64";
    host.distribution = "Debian GNU/Linux 12 (bookworm)";
    const SystemFacts f = systemFactsFrom(host, "fr_FR.UTF-8");
    EXPECT_EQ(f.osType, "Linux");
    EXPECT_EQ(f.majorVersion, 6);
    EXPECT_EQ(f.languageId, 0x040c);
    EXPECT_EQ(f.additional, "Debian GNU/Linux 12 (bookworm)");
    // Without a distribution the text stays empty; nothing is put in its place.
    EXPECT_EQ(systemFactsFrom({}, "").additional, "");
}

}  // namespace
}  // namespace velkaro
