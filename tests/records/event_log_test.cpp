/*
 * Follows events from the call that logs them to the exact bytes in the file. The fixture gives
 * the log a fake clock, a recording prompt and a path in a temporary directory, so that whole
 * files can be compared as text. A write forms a message from a format and its arguments, lets
 * observers hear it and, if the settings allow, appends a line, with a header first when the file
 * is new. The tests change settings or files between writes to show what each write decides
 * afresh; the last one checks the formatting alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

#include "records/EventLog.h"
#include "support/FakeClock.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

// 2002-01-03 09:05:07 UTC; the tests run with TZ=UTC so local time is that.
constexpr std::int64_t kJan3At090507 = 1010048707;

class EventLogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Runs once, before the first test of the suite. Without it the hour in the expected lines
        // would depend on the zone of the machine; tzset() makes the C library take up the new
        // value.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    EventLogTest() : clock_(Clock::WallTime(std::chrono::seconds(kJan3At090507))) {
        // The values are the on switch, a mask of categories and the path. 15 sets four bits, and
        // the lowest stands for Information.
        log_.configure({1, 15, file().string()});
    }
    std::filesystem::path file() const { return dir_ / "events.log"; }

    test::TempDir dir_;
    FakeClock clock_;
    test::RecordingPrompt prompt_;
    // Declared last because it is handed the clock and the prompt: members are built in this order
    // and destroyed in reverse, so both are there for the log's whole life.
    EventLog log_{clock_, &prompt_};
};

TEST_F(EventLogTest, FirstEventWritesTheHeaderThenTheLine) {
    EXPECT_EQ(log_.write(EventCategory::Information, "Log started"), EventLog::kWritten);
    EXPECT_EQ(test::readFile(file()),
              "Velkaro [LOGVERSION 1.0]\r\n-\r\n2002 01 03 : 09 05 07 : I : Log started\r\n");
    // The percent sign inside the first argument comes out as it is. This second write finds the
    // file present and adds no header.
    log_.write(EventCategory::Condition, "%s %d on %s (%s)",
               {"CPU Load (%)", std::int64_t{93}, "web1", "10.0.0.7"});
    EXPECT_EQ(test::readFile(file()),
              "Velkaro [LOGVERSION 1.0]\r\n-\r\n2002 01 03 : 09 05 07 : I : Log started\r\n"
              "2002 01 03 : 09 05 07 : C : CPU Load (%) 93 on web1 (10.0.0.7)\r\n");
}

TEST_F(EventLogTest, AFileWithoutHeaderGetsNoneAndADeletedFileGetsItAgain) {
    test::writeFile(file(), "operator's notes\r\n");
    log_.write(EventCategory::Problem, "Unable to resolve %s", {"nohost"});
    EXPECT_EQ(test::readFile(file()),
              "operator's notes\r\n2002 01 03 : 09 05 07 : P : Unable to resolve nohost\r\n");
    // The log is not configured again here, so the write itself has to notice that the file is
    // gone and start a new one with a header.
    std::filesystem::remove(file());
    log_.write(EventCategory::Action, "Audio notification for %s (%s)", {"a", "1.2.3.4"});
    EXPECT_EQ(test::readFile(file()),
              "Velkaro [LOGVERSION 1.0]\r\n-\r\n"
              "2002 01 03 : 09 05 07 : A : Audio notification for a (1.2.3.4)\r\n");
}

TEST_F(EventLogTest, OffOrDeselectedLeavesTheFileAloneButObserversHearIt) {
    std::vector<LoggedEvent> seen;
    const int id = log_.subscribe([&](const LoggedEvent& e) { seen.push_back(e); });
    // Clears the lowest bit, which leaves 14: Information is deselected, the other categories stay
    // on.
    log_.configure({1, 15 & ~1U, file().string()});
    EXPECT_EQ(log_.write(EventCategory::Information, "Log started"), EventLog::kCategoryOff);
    EXPECT_FALSE(std::filesystem::exists(file()));
    log_.configure({0, 15, file().string()});
    // With the log switched off the result is still kWritten, so that value does not prove that a
    // line reached the file.
    EXPECT_EQ(log_.write(EventCategory::Problem, "x"), EventLog::kWritten);
    EXPECT_FALSE(std::filesystem::exists(file()));
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(EventLog::lineFor(seen[0]), "2002 01 03 : 09 05 07 : I : Log started");
    // The callback holds a reference to the local vector, while the log belongs to the fixture and
    // outlives it. It has to be removed before the test returns.
    log_.unsubscribe(id);
    log_.write(EventCategory::Problem, "y");
    EXPECT_EQ(seen.size(), 2U);
}

TEST_F(EventLogTest, OnlyTheFormatIsInterpreted) {
    // The argument holds %20y, %s and %d, which a second pass of formatting would try to replace.
    log_.write(EventCategory::Information, "Website update to %s", {"http://h/x%20y?a=%s%d"});
    const std::string text = test::readFile(file());
    EXPECT_NE(text.find("I : Website update to http://h/x%20y?a=%s%d\r\n"), std::string::npos);
}

TEST_F(EventLogTest, ControlCharactersInArgumentsCannotForgeALine) {
    std::vector<LoggedEvent> seen;
    const int id = log_.subscribe([&](const LoggedEvent& e) { seen.push_back(e); });
    // A host name as `velkaro-cli sample $'x\r\n2026 ...'` would pass it.
    log_.write(EventCategory::Problem, "Unable to resolve %s",
               {"x\r\n2026 01 01 : 00 00 00 : C : CPU Load (%) 99 on web1 (10.0.0.7)"});
    log_.write(EventCategory::Information, "Connected to %s (%s)",
               {"caf\xC3\xA9\x1B[2J \xE2\x80\x94 \xFF", "10.0.0.7"});
    // CR and LF each turn into one question mark, hence the two after the x, and so do the escape
    // character and the stray byte 0xFF. Valid UTF-8 such as the é and the dash stays, so cleaning
    // must go by character and not by byte.
    EXPECT_EQ(test::readFile(file()),
              "Velkaro [LOGVERSION 1.0]\r\n-\r\n"
              "2002 01 03 : 09 05 07 : P : Unable to resolve "
              "x??2026 01 01 : 00 00 00 : C : CPU Load (%) 99 on web1 (10.0.0.7)\r\n"
              "2002 01 03 : 09 05 07 : I : Connected to "
              "caf\xC3\xA9?[2J \xE2\x80\x94 ? (10.0.0.7)\r\n");
    ASSERT_EQ(seen.size(), 2U);
    // Observers get the cleaned message too, not the raw argument.
    EXPECT_EQ(seen[0].message.find('\n'), std::string::npos);
    log_.unsubscribe(id);
}

TEST_F(EventLogTest, AnUnopenableFileShowsTheMessageAndTheNextEventTriesAgain) {
    // The log does not create a missing directory, so opening the file fails.
    log_.configure({1, 15, (dir_ / "missing-dir" / "events.log").string()});
    EXPECT_EQ(log_.write(EventCategory::Information, "Log started"), EventLog::kFailed);
    EXPECT_EQ(prompt_.shown(), std::vector<std::string>{"Failed to create log file"});
    EXPECT_EQ(prompt_.icons(), std::vector<PromptIcon>{PromptIcon::Error});
    std::filesystem::create_directory(dir_ / "missing-dir");
    // Succeeds without a new configure() call: a failure is not remembered, and the file is opened
    // afresh once its directory exists.
    EXPECT_EQ(log_.write(EventCategory::Information, "Log started"), EventLog::kWritten);
    log_.configure({1, 15, ""});
    EXPECT_EQ(log_.write(EventCategory::Information, "x"), EventLog::kFailed);
}

TEST_F(EventLogTest, ConcurrentWritersNeitherInterleaveNorRepeatTheHeader) {
    constexpr int kThreads = 8;
    constexpr int kEach = 200;
    std::vector<std::jthread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
                log_.write(EventCategory::Information, "writer %d line %d with some text",
                           {std::int64_t{t}, std::int64_t{i}});
            }
        });
    }
    // Destroying a jthread joins it, so all writers are done before the file is read.
    writers.clear();
    const std::string text = test::readFile(file());
    ASSERT_EQ(text.rfind("Velkaro [LOGVERSION 1.0]\r\n-\r\n", 0), 0U);
    // Searching from position 1 skips the header at the very start, so a hit would be a second
    // one.
    EXPECT_EQ(text.find("Velkaro [LOGVERSION", 1), std::string::npos);
    std::size_t lines = 0;
    std::size_t pos = std::string(EventLog::kHeader).size();
    // Walks the file line by line from the end of the header. Mixed writes would break a line's
    // start or its text, and a lost line would show in the count, which must be 8 * 200 = 1600.
    // The clock stands still, so each line has the same time.
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(pos, end - pos);
        EXPECT_EQ(line.rfind("2002 01 03 : 09 05 07 : I : writer ", 0), 0U) << line;
        EXPECT_NE(line.find(" with some text"), std::string::npos) << line;
        ++lines;
        pos = end + 2;
    }
    EXPECT_EQ(lines, static_cast<std::size_t>(kThreads * kEach));
}

TEST(MessageFormat, ConversionsWithoutArgumentsStayAsWritten) {
    EXPECT_EQ(formatMessage("100%% of %s", {"x"}), "100% of x");
    // With too few arguments the spare conversion stays in the text, and no missing value is read.
    EXPECT_EQ(formatMessage("%s and %s", {"one"}), "one and %s");
    EXPECT_EQ(formatMessage("(%d, %d)", {std::int64_t{-5}, std::int64_t{7}}), "(-5, 7)");
    EXPECT_EQ(formatMessage("trailing %", {}), "trailing %");
}

}  // namespace
}  // namespace velkaro
