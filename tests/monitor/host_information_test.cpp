/*
 * Checks the texts shown about a host: its uptime, the boot time worked out from clock and uptime,
 * and long, short and BIOS dates. The tests that turn a time stamp into local time share a fixture
 * that sets the time zone to UTC, so their results do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "monitor/DateTexts.h"
#include "monitor/HostInformation.h"

namespace velkaro {
namespace {

class LocalTimeInUtc : public ::testing::Test {
protected:
    // Runs once before the fixture's tests. tzset makes the C library take up the new TZ, which
    // then holds for the whole process.
    static void SetUpTestSuite() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST(UptimeText, SingularOnlyForExactlyOne) {
    EXPECT_EQ(uptimeText({1, 1, 1, 1}), "1 day, 1 hour, 1 minute, 1 second");
    EXPECT_EQ(uptimeText({2, 0, 1, 59}), "2 days, 0 hours, 1 minute, 59 seconds");
    EXPECT_EQ(uptimeText({0, 0, 0, 0}), "0 days, 0 hours, 0 minutes, 0 seconds");
}

TEST_F(LocalTimeInUtc, BootTimeIsThisComputersClockMinusTheUptime) {
    // 21 March 2002 18:41:26 with an uptime of 1 day, 2 hours, 3 minutes, 4 seconds.
    const BootTexts boot = formBootTime(1016736086, UptimeParts{1, 2, 3, 4});
    // 18:41:26 less 2:03:04 is 16:38:22, and the one day of uptime turns the 21st into the 20th.
    EXPECT_EQ(boot.date, "Wednesday, March 20, 2002");
    EXPECT_EQ(boot.time, "16:38:22");  // the C locale's time format
}

TEST_F(LocalTimeInUtc, DatesUseEnglishNamesAndNoLeadingZeroDay) {
    const std::tm t = localTimeOf(1014385532);  // 2002-02-22 13:45:32
    EXPECT_EQ(shortDateText(t), "Fri, Feb 22, 2002");
    EXPECT_EQ(longDateText(localTimeOf(0)), "Thursday, January 1, 1970");
}

TEST_F(LocalTimeInUtc, BiosDatesPivotAtSeventy) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    // Two-digit years: 70 and 99 fall in the 1900s, 01 in the 2000s.
    const Case cases[] = {
        {"12/03/01", "Mon, Dec 3, 2001"},
        {"12/03/99", "Fri, Dec 3, 1999"},
        {"01/15/70", "Thu, Jan 15, 1970"},
        {"", ""},            // nothing known
        {"13/45/01", ""},    // not a date: nothing shown rather than a made-up one
        {"2001-12-03", ""},  // another form entirely
    };
    for (const Case& c : cases) {
        EXPECT_EQ(biosDateText(c.stored), c.shown) << c.stored;
    }
}

}  // namespace
}  // namespace velkaro
