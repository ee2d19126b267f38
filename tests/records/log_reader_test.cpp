/*
 * Reads event log files and checks what comes out: the entries, the summary over them, and the
 * texts and orders in which they are shown. The tests mostly load a stored log through fixture(),
 * which hands back empty contents when reading fails, and compare entries by message with
 * messagesOf(). Expected instants come from utc(), which does not depend on the process time zone.
 * That zone is shared state: the suite starts in UTC, and the daylight saving tests switch it just
 * for the read and set it back before they check.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "records/LogReader.h"
#include "records/LogTexts.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

// EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value. After a
// failed read the test goes on with empty contents, so callers check the size before they index
// entries.
LogContents fixture(const std::string& name) {
    const auto contents = readLogFile(VELKARO_SOURCE_DIR "/tests/data/logs/" + name);
    EXPECT_TRUE(contents.has_value()) << name;
    return contents.value_or(LogContents{});
}

std::vector<std::string> messagesOf(const std::vector<LogEntry>& entries) {
    std::vector<std::string> messages;
    for (const LogEntry& e : entries) {
        messages.push_back(e.message);
    }
    return messages;
}

// timegm reads the fields as UTC whatever TZ says, which keeps expected values right while a test
// has another zone set. tm counts years from 1900 and months from 0, so May 2002 becomes 102 and
// 4.
std::int64_t utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&t));
}

void useTimeZone(const char* tz) {
    setenv("TZ", tz, 1);
    // Without tzset a changed TZ need not reach the C time functions that do not read it again
    // themselves.
    tzset();
}

class LogReaderTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, not before each one, so a test that changes the
    // zone has to put UTC back itself.
    static void SetUpTestSuite() {
        setenv("LC_ALL", "C", 1);  // dates "%m/%d/%y", times "%H:%M:%S"
        useTimeZone("UTC");
    }
};

TEST_F(LogReaderTest, AFileWithOnlyTheHeaderHasNoEntries) {
    const LogContents log = fixture("header-only.log");
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(log.summary.entries, 0U);
    // 29 bytes is what two header lines of 24 characters and one dash take with their CRLF ends:
    // 24 + 2 + 1 + 2.
    EXPECT_EQ(log.summary.fileSize, 29U);
    EXPECT_FALSE(log.summary.first.has_value());
    // A missing file gives no contents at all, which callers can tell from a readable file without
    // entries.
    EXPECT_FALSE(readLogFile("/nonexistent/velkaro.log").has_value());
}

TEST_F(LogReaderTest, AFileWithoutHeaderLosesItsFirstTwoLines) {
    const LogContents log = fixture("no-header.log");
    ASSERT_EQ(log.entries.size(), 2U);
    EXPECT_EQ(log.entries[0].message, "CPU Load (%) 93 on web1 (10.0.0.7)");
    EXPECT_EQ(log.entries[0].category, EventCategory::Condition);
    EXPECT_EQ(log.entries[1].category, EventCategory::Action);
    EXPECT_EQ(log.summary.entries, 2U);
    EXPECT_FALSE(log.summary.lastProblem.has_value());  // that line was taken as header
}

TEST_F(LogReaderTest, EntriesCarryTheirTimeTypeAndMessage) {
    const LogContents log = fixture("no-header.log");
    const LogEntry& e = log.entries[1];
    EXPECT_EQ(e.fileIndex, 1U);
    EXPECT_EQ(e.categoryWord, "A");
    EXPECT_EQ(e.time.epoch, utc(2002, 5, 17, 14, 3, 25));
    EXPECT_EQ(e.time.hour, 14);
    EXPECT_EQ(e.time.second, 25);
    EXPECT_EQ(e.message, "Email notification to ops@example.com for web1 (10.0.0.7)");
    EXPECT_EQ(typeText(e), "Action");
    EXPECT_EQ(logDateText(e.time), "05/17/02");
    EXPECT_EQ(logTimeText(e.time), "14:03:25");
}

TEST_F(LogReaderTest, AFileOfInformationOnlyShowsNotAvailableForTheOtherKinds) {
    const LogContents log = fixture("information-only.log");
    EXPECT_EQ(log.summary.entries, 30U);
    // 2219 bytes appear as "2 kB" in the Entries line below: the size is shown in whole kilobytes.
    EXPECT_EQ(log.summary.fileSize, 2219U);
    const auto lines = summaryLines(log.summary);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"First Entry:", "05/17/02 (14:00:00)"},
        {"Last Entry:", "05/17/02 (14:29:00)"},
        {"Entries:", "30 (2 kB)"},
        {"Last Problem:", "N/A"},
        {"Last Condition:", "N/A"},
        {"Last Action:", "N/A"},
    };
    // Stops here on a different count, since the loop indexes both lists by the same position.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].label, expected[i].first);
        EXPECT_EQ(lines[i].text, expected[i].second);
    }
}

TEST_F(LogReaderTest, AnUnknownCategoryIsCountedButNotListed) {
    const LogContents log = fixture("unknown-category.log");
    EXPECT_EQ(log.summary.entries, 4U);
    ASSERT_EQ(log.entries.size(), 4U);
    EXPECT_FALSE(log.entries[1].category.has_value());
    EXPECT_EQ(log.entries[1].categoryWord, "X");
    EXPECT_EQ(typeText(log.entries[1]), "X");
    // "Info" begins with the letter of a known category but is not one: the whole word has to
    // match, and it is kept as read.
    EXPECT_EQ(log.entries[3].categoryWord, "Info");
    EXPECT_FALSE(log.entries[3].category.has_value());
    // The last line is the last entry, whatever its kind.
    EXPECT_EQ(log.summary.last->epoch, utc(2002, 5, 17, 14, 3, 25));
    // The last problem is the entry one second before the last line, so an unknown kind moves the
    // end of the log but not the problem's time.
    EXPECT_EQ(log.summary.lastProblem->epoch, utc(2002, 5, 17, 14, 3, 24));
    // Of the four entries the two without a category drop out here, though the summary above still
    // counts them.
    EXPECT_EQ(messagesOf(listedNewestFirst(log)),
              (std::vector<std::string>{"Unable to resolve nohost", "Log started"}));
}

TEST_F(LogReaderTest, ALineOf600CharactersStaysOneEntryWithItsWholeMessage) {
    const LogContents log = fixture("long-line.log");
    ASSERT_EQ(log.entries.size(), 2U);
    // The fields before the message take 28 characters, "2002 05 17 : 14 03 25 : I : " for
    // example, and 600 - 28 leaves 572.
    EXPECT_EQ(log.entries[0].message.size(), 572U);
    EXPECT_EQ(log.entries[0].message.substr(0, 8), "000 001 ");
    // The message is made of numbered groups of four characters, 572 / 4 = 143 of them from 000 to
    // 142. Offset 564 is where group 141 starts, so a cut or a gap would show here.
    EXPECT_EQ(log.entries[0].message.substr(564), "141 142 ");
    EXPECT_EQ(log.entries[1].message, "Audio notification for web1 (10.0.0.7)");
    EXPECT_EQ(log.entries[1].time.minute, 5);
    EXPECT_EQ(log.summary.entries, 2U);
}

TEST_F(LogReaderTest, OddLinesArePassedOverAndLineEndsOfEitherKindAreDropped) {
    const LogContents log = fixture("odd-lines.log");
    EXPECT_EQ(messagesOf(log.entries),
              (std::vector<std::string>{"Log started", "Unable to resolve nohost", "Log ended"}));
    // Lines passed over do not count in the summary either, unlike entries of an unknown category.
    EXPECT_EQ(log.summary.entries, 3U);
}

TEST_F(LogReaderTest, AcrossDaylightSavingChangesEveryEntryGetsItsOwnInstant) {
    // Central European rules: UTC+1, in summer UTC+2, from the last Sunday of March to the last
    // Sunday of October at 03:00. On that October day the hour from 02:00 to 03:00 comes twice, so
    // a written time alone does not fix the instant. 02:10 after 02:50 must be the second pass: as
    // summer time it would be 00:10 UTC, before the 00:50 UTC already reached.
    useTimeZone("CET-1CEST,M3.5.0,M10.5.0/3");
    const LogContents log = fixture("daylight-saving.log");
    // The epochs were fixed while reading, so the zone can go back at once, before a failing
    // ASSERT could leave the test with it still set.
    useTimeZone("UTC");
    const std::vector<std::int64_t> expected = {
        utc(2023, 10, 28, 23, 59, 59),  // 01:59:59 summer time
        utc(2023, 10, 29, 0, 30, 0),    // 02:30 summer time
        utc(2023, 10, 29, 0, 50, 0),    // 02:50 summer time
        utc(2023, 10, 29, 1, 10, 0),    // 02:10 again, winter time: after the entry above
        utc(2023, 10, 29, 1, 40, 0),    // 02:40 winter time
        utc(2023, 10, 29, 1, 40, 0),    // the same second
        utc(2023, 10, 29, 2, 5, 0),     // 03:05 winter time
        utc(2024, 3, 31, 0, 59, 0),     // 01:59 winter time
        utc(2024, 3, 31, 1, 1, 0),      // 03:01 summer time: two minutes later
    };
    ASSERT_EQ(log.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log.entries[i].time.epoch, expected[i]) << log.entries[i].message;
    }
    // The local fields stay as written, so the lists show the operator's own clock.
    EXPECT_EQ(log.entries[3].time.hour, 2);
    EXPECT_EQ(log.entries[3].time.minute, 10);
}

TEST_F(LogReaderTest, EqualAndRepeatedTimesKeepTheFileOrder) {
    useTimeZone("CET-1CEST,M3.5.0,M10.5.0/3");
    const LogContents log = fixture("daylight-saving.log");
    useTimeZone("UTC");
    std::vector<std::string> inFileOrder = messagesOf(log.entries);
    std::vector<LogEntry> sorted = log.entries;
    // The sort must be stable for the two entries of 02:40, which share one second. Ordering by
    // the written clock would fail as well, putting the second 02:10 ahead of the first 02:30.
    std::stable_sort(sorted.begin(), sorted.end(), earlierEntry);
    EXPECT_EQ(messagesOf(sorted), inFileOrder);
    // Newest first is the file read backwards: of two entries of one second, the later
    // line is the newer one.
    std::reverse(inFileOrder.begin(), inFileOrder.end());
    EXPECT_EQ(messagesOf(listedNewestFirst(log)), inFileOrder);
}

TEST_F(LogReaderTest, TheTimeColumnOrdersByTimeOfDayThenByInstant) {
    // readLog takes the text itself, and the first two lines stand in for the header, which is
    // dropped whatever it says.
    const LogContents log = readLog(
        "h\r\n-\r\n"
        "2002 05 18 : 09 00 00 : I : second day, morning\r\n"
        "2002 05 17 : 14 00 00 : I : first day, afternoon\r\n"
        "2002 05 17 : 09 00 00 : I : first day, morning\r\n");
    std::vector<LogEntry> sorted = log.entries;
    // The hour decides first, so 09:00 on the 18th precedes 14:00 on the 17th; the two entries of
    // 09:00 then fall back on their dates. No two entries are equal, so an unstable sort gives one
    // fixed result.
    std::sort(sorted.begin(), sorted.end(), earlierInTheDay);
    EXPECT_EQ(messagesOf(sorted),
              (std::vector<std::string>{"first day, morning", "second day, morning",
                                        "first day, afternoon"}));
}

}  // namespace
}  // namespace velkaro
