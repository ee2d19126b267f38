// velkaro-cli log, run as a separate program on a log named by a temporary settings folder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/Subprocess.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

// UTC and the C locale: dates "%m/%d/%y", times "%H:%M:%S".
const std::vector<std::string> kEnvironment = {"TZ=UTC", "LC_ALL=C"};

// Each test gets its own settings folder and its own log, so the tests share no state and can run
// in any order. log_ is built from scratch_ and so has to be declared after it.
class LogCliTest : public ::testing::Test {
protected:
    // The settings are made through the program itself, so every test also depends on "settings
    // set" working. A fatal failure here makes gtest skip the test body.
    LogCliTest() {
        set("LogActive", "dword", "1");
        set("LogFilename", "string", log_.string());
        // Two header lines come first, then four entries, oldest first. The X line is there to
        // tell the two views apart: the list leaves it out, the summary counts it.
        test::writeFile(log_,
                        "Velkaro [LOGVERSION 1.0]\r\n-\r\n"
                        "2002 05 17 : 14 03 22 : I : Log started\r\n"
                        "2002 05 17 : 14 05 00 : C : CPU Load (%) 93 on web1 (10.0.0.7)\r\n"
                        "2002 05 17 : 14 05 00 : X : another program's line\r\n"
                        "2002 05 18 : 09 00 00 : P : Unable to resolve fileserver\r\n");
    }
    void set(const std::string& value, const std::string& kind, const std::string& data) {
        // The ASSERT sits in this void helper because gtest's fatal assertions return from the
        // function they are in, which a constructor does not allow.
        const auto r = run({"settings", "set", "Settings\\Log File", value, kind, data});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    test::ProcessResult run(std::vector<std::string> args) const {
        // The option goes in front of the subcommand, so each call reads the temporary folder and
        // not the user's own settings.
        args.insert(args.begin(), {"--config-dir", config_.path().string()});
        return test::runCli(args, kEnvironment);
    }

    test::TempDir config_;
    test::TempDir scratch_;
    std::filesystem::path log_ = scratch_ / "events.log";
};

TEST_F(LogCliTest, ListsTheEntriesNewestFirstAsTheViewerDoes) {
    const auto r = run({"log"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The whole output is compared, so column widths count too: the type is padded to the eleven
    // letters of "Information" plus one space.
    EXPECT_EQ(r.out,
              "05/18/02 09:00:00 Problem     Unable to resolve fileserver\n"
              "05/17/02 14:05:00 Condition   CPU Load (%) 93 on web1 (10.0.0.7)\n"
              "05/17/02 14:03:22 Information Log started\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(LogCliTest, TheSummaryCountsEveryEntryAndSaysWhatIsMissing) {
    const auto r = run({"log", "--summary"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Four entries here against three in the list, because the X line is counted. The file holds a
    // few hundred bytes, which shows as 0 kB, and no entry in it is an action, hence N/A.
    EXPECT_EQ(r.out,
              "First Entry:    05/17/02 (14:03:22)\n"
              "Last Entry:     05/18/02 (09:00:00)\n"
              "Entries:        4 (0 kB)\n"
              "Last Problem:   05/18/02 (09:00:00)\n"
              "Last Condition: 05/17/02 (14:05:00)\n"
              "Last Action:    N/A\n");
}

TEST_F(LogCliTest, JsonGivesTheSameInFieldsOfTheirOwn) {
    // With false as the last argument a parse error gives a discarded value instead of an
    // exception, so bad output fails the is_array check below.
    const auto entries =
        nlohmann::json::parse(run({"log", "--format", "json"}).out, nullptr, false);
    ASSERT_TRUE(entries.is_array());
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[0]["type"], "Problem");
    EXPECT_EQ(entries[0]["message"], "Unable to resolve fileserver");
    EXPECT_EQ(entries[0]["local"], "2002-05-18T09:00:00");
    // 09:00:00 on 18 May 2002 read as UTC; the number holds only because kEnvironment fixes TZ.
    EXPECT_EQ(entries[0]["epoch"], 1021712400);
    EXPECT_EQ(entries[0]["date"], "05/18/02");
    EXPECT_EQ(entries[0]["time"], "09:00:00");

    const auto summary =
        nlohmann::json::parse(run({"log", "--summary", "--format", "json"}).out, nullptr, false);
    ASSERT_TRUE(summary.is_object());
    EXPECT_EQ(summary["entries"], 4);
    EXPECT_EQ(summary["sizeKb"], 0);
    EXPECT_EQ(summary["firstEntry"]["local"], "2002-05-17T14:03:22");
    EXPECT_TRUE(summary["lastAction"].is_null());
    EXPECT_EQ(summary["lastCondition"]["time"], "14:05:00");
}

TEST_F(LogCliTest, RefusesWithTheViewersMessagesWhenTheLogIsOffOrEmpty) {
    // Only the header lines stay, while LogActive is still 1, so the refusal is about the missing
    // entries.
    test::writeFile(log_, "Velkaro [LOGVERSION 1.0]\r\n-\r\n");
    auto r = run({"log"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "velkaro-cli log: The log file has no entries\n");
    EXPECT_EQ(r.out, "");
    set("LogActive", "dword", "0");
    // The file is still without entries, yet the message is now about activation: the switch is
    // looked at before the log.
    r = run({"log", "--summary"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "velkaro-cli log: The log has not been activated in the settings\n");
}

}  // namespace
}  // namespace velkaro
