/*
 * Runs scanSmtpReply over the bytes received so far and checks its verdict: whether a whole reply
 * is there, the code that counts, and how many bytes the reply takes. A table pairs each input
 * with the expected result, and a second test checks the text kept from a reply of several lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "mail/SmtpReply.h"

namespace velkaro::mail {
namespace {

using Status = SmtpReplyScan::Status;

TEST(scanSmtpReply, ReadsUpToTheLastLine) {
    struct Case {
        const char* name;
        std::string received;
        Status status;
        int code;
        std::size_t length;
    };
    // The expected length is 4 + 1000 + 2 = 1006 bytes, taken from the string itself in the table.
    const std::string longLine = "250 " + std::string(1000, 'x') + "\r\n";
    const Case cases[] = {
        {"nothing yet", "", Status::Incomplete, -1, 0},
        {"line not ended", "220 ready", Status::Incomplete, -1, 0},
        {"one line", "220 ready\r\n", Status::Complete, 220, 11},
        {"code alone", "250\r\n", Status::Complete, 250, 5},
        {"bare LF", "250 ok\n", Status::Complete, 250, 7},
        {"first of two lines only", "220-hello\r\n", Status::Incomplete, -1, 0},
        {"two lines", "250-hello\r\n250 ok\r\n", Status::Complete, 250, 19},
        {"last line decides", "250-fine so far\r\n550 but no\r\n", Status::Complete, 550, 29},
        {"rest stays for later", "220 hi\r\n250 ok\r\n", Status::Complete, 220, 8},
        {"long line", longLine, Status::Complete, 250, longLine.size()},
        {"no code", "hello\r\n", Status::Malformed, -1, 7},
        {"short", "25\r\n", Status::Malformed, -1, 4},
        {"empty line", "\r\n", Status::Malformed, -1, 2},
    };
    for (const auto& c : cases) {
        const SmtpReplyScan scan = scanSmtpReply(c.received);
        EXPECT_EQ(scan.status, c.status) << c.name;
        EXPECT_EQ(scan.code, c.code) << c.name;
        // The 0 in the Incomplete rows is a filler and is not compared. A malformed line does have
        // a length, line end included: 7 for "hello\r\n".
        if (c.status != Status::Incomplete) {
            EXPECT_EQ(scan.length, c.length) << c.name;
        }
    }
}

TEST(scanSmtpReply, TextKeepsEveryLine) {
    // Inner line ends and codes stay in the text; the last line end and the bytes after it do not.
    const SmtpReplyScan scan = scanSmtpReply("250-first\r\n250-second\r\n250 third\r\nextra");
    EXPECT_EQ(scan.text, "250-first\r\n250-second\r\n250 third");
}

}  // namespace
}  // namespace velkaro::mail
