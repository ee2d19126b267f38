/*
 * Checks how two small text replies are read once they are split into lines. A version file gives
 * an address, a marker, a version and history text, and updateAvailable then judges the result; a
 * message file gives a link text, a link target and the message. http::splitLines supplies the
 * lines for both readers, so its treatment of empty lines and line ends decides which line lands
 * in which field.
 */
#include <gtest/gtest.h>

#include "platform/http/Client.h"
#include "web/MakerFiles.h"

namespace velkaro {
namespace {

TEST(VersionFileTest, FourLinesWithTheMarkerTellOfANewVersion) {
    const VersionFile f =
        readVersionFile({"http://www.example.com/download/", "$VERSION", "2.2", "Faster."});
    EXPECT_EQ(f.address, "http://www.example.com/download/");
    EXPECT_TRUE(f.hasVersion);
    EXPECT_EQ(f.version, "2.2");
    // The history starts with the version itself; the address and the marker line are left out of
    // it, and the remaining lines are joined with CR LF.
    EXPECT_EQ(f.history, "2.2\r\nFaster.");
    EXPECT_TRUE(updateAvailable(f));
}

TEST(VersionFileTest, ThisVersionIsNoUpdate) {
    const VersionFile f = readVersionFile({"http://x/", "$VERSION", "2.1", "Same."});
    EXPECT_EQ(f.version, "2.1");
    EXPECT_FALSE(updateAvailable(f));
}

TEST(VersionFileTest, AMarkerAfterHistoryTextLeavesTheVersion) {
    // The version is taken from the line after the first marker. The second marker is dropped from
    // the history, but its "2.0" stays there as plain text and does not replace "2.2".
    const VersionFile f =
        readVersionFile({"http://x/", "$VERSION", "2.2", "Notes", "$VERSION", "2.0", "Old"});
    EXPECT_EQ(f.version, "2.2");
    EXPECT_EQ(f.history, "2.2\r\nNotes\r\n2.0\r\nOld");

    // The marker counts only as the second line. Here history text comes first, so "3.0" is no
    // version, though the marker line is still dropped from the history.
    const VersionFile late = readVersionFile({"http://x/", "History first", "$VERSION", "3.0"});
    EXPECT_FALSE(late.hasVersion);
    EXPECT_EQ(late.history, "History first\r\n3.0");
    EXPECT_FALSE(updateAvailable(late));
}

TEST(VersionFileTest, NoVersionLineMeansNoUpdate) {
    // An empty reply, a portal's page, a marker with nothing after it.
    for (const std::vector<std::string>& lines : std::vector<std::vector<std::string>>{
             {}, {"<html>", "<body>Please log in</body>", "</html>"}, {"http://x/", "$VERSION"}}) {
        const VersionFile f = readVersionFile(lines);
        EXPECT_FALSE(f.hasVersion);
        EXPECT_FALSE(updateAvailable(f));
    }
}

TEST(VersionFileTest, TheMarkerMustStandAlone) {
    // A leading space is enough to make the line ordinary text, which then stays in the history.
    const VersionFile f = readVersionFile({"http://x/", " $VERSION", "2.2"});
    EXPECT_FALSE(f.hasVersion);
    EXPECT_EQ(f.history, " $VERSION\r\n2.2");
}

TEST(VersionFileTest, LinesFromABodyWithEitherLineEnd) {
    // The reply is read line by line; a CR before the line feed is no part of the line.
    const VersionFile f = readVersionFile(http::splitLines("http://x/\r\n$VERSION\r\n2.2\r\n"));
    EXPECT_EQ(f.version, "2.2");
    // Empty lines in the middle must survive, because the readers go by position. A line feed at
    // the end closes the last line and does not open another.
    EXPECT_EQ(http::splitLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(http::splitLines("a\n"), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(http::splitLines("").empty());
}

TEST(MessageFileTest, NotApplicableMeansNoLink) {
    // The first two lines belong to the link even when there is none, so the message starts at the
    // third.
    const MessageFile f = readMessageFile({"N/A", "", "Hello operators,", "all is well."});
    EXPECT_FALSE(f.hasLink());
    EXPECT_EQ(f.message, "Hello operators,\r\nall is well.");
}

TEST(MessageFileTest, ALinkWithItsTarget) {
    const MessageFile f = readMessageFile({"Read the news", "https://www.example.com/news", "Hi"});
    EXPECT_TRUE(f.hasLink());
    EXPECT_EQ(f.linkText, "Read the news");
    EXPECT_EQ(f.linkTarget, "https://www.example.com/news");
    EXPECT_EQ(f.message, "Hi");
    EXPECT_FALSE(readMessageFile({}).hasLink());
}

TEST(MessageFileTest, OnlyWebAddressesAreOpened) {
    EXPECT_TRUE(isWebAddress("http://www.example.com/"));
    // The scheme is matched without regard to case.
    EXPECT_TRUE(isWebAddress("HTTPS://www.example.com/"));
    EXPECT_FALSE(isWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(isWebAddress("javascript:alert(1)"));
    EXPECT_FALSE(isWebAddress("www.example.com"));
    EXPECT_FALSE(isWebAddress(""));
}

}  // namespace
}  // namespace velkaro
