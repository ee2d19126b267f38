// The weekly update check against a real lighttpd standing in for the maker's server.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "app/WeeklyUpdateCheck.h"
#include "base/AppSettings.h"
#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/WebServer.h"

namespace velkaro {
namespace {

using namespace std::chrono_literals;

class WeeklyUpdateCheckTest : public testing::Test {
protected:
    // The last check lies exactly seven days back, the earliest moment at which one is due, so by
    // default a test starts with a check that will run. This is set in memory only; the store
    // stays empty.
    WeeklyUpdateCheckTest() { settings.lastUpdate = static_cast<std::uint32_t>(now() - 604800); }

    // Whole seconds of the fake clock, the unit in which LastUpdate is kept, so tests can compare
    // for equality.
    std::int64_t now() const {
        return std::chrono::duration_cast<std::chrono::seconds>(clock.wallNow().time_since_epoch())
            .count();
    }
    std::uint32_t storedLastUpdate() {
        RegistryKey key(store);
        key.open(RegistryRoot::CurrentUser, registry::productKey(registry::kSettings));
        // Reads the store and not the settings object; 0 means that nothing has been written.
        std::uint32_t value = 0;
        key.readDword("LastUpdate", value, 0);
        return value;
    }
    // Runs a check to its end; true when it started. `found` holds what it reported.
    bool runCheck() {
        WeeklyUpdateCheck check({clock, store, settings, MakerServices(server.hostPort())});
        const bool started = check.start([this](const UpdateCheckOutcome& o) { found = o; });
        // Joining before the return means the callback can no longer run, so the test may read
        // found without a lock.
        check.join();
        return started;
    }

    test::WebServer server;
    test::TempDir dir;
    // Built from dir, which therefore has to be declared before it.
    RegistryStore store{dir.path()};
    FakeClock clock;
    AppSettings settings;
    std::optional<UpdateCheckOutcome> found;
};

TEST_F(WeeklyUpdateCheckTest, ANewVersionIsReportedAndTheCheckStored) {
    // A version file: an address, the $VERSION marker, the version and then a text. 2.2 is above
    // the program's own 2.1.
    server.reply(MakerServices::kVersionPath, "http://www.example.com/get\n$VERSION\n2.2\nNew");
    ASSERT_TRUE(runCheck());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->file.version, "2.2");
    EXPECT_EQ(settings.lastUpdate.load(), static_cast<std::uint32_t>(now()));
    EXPECT_EQ(storedLastUpdate(), static_cast<std::uint32_t>(now()));
}

TEST_F(WeeklyUpdateCheckTest, NoUpdateStaysSilentButCounts) {
    // The program's own version, a page that is no version file, and an empty answer: none is a
    // reason to report, and each counts as a check made.
    for (const char* file : {"http://x/\n$VERSION\n2.1\n", "<html>portal</html>\n", ""}) {
        // The round before set this to the current time, so without the reset no further check
        // would start.
        settings.lastUpdate = 0;
        server.reply(MakerServices::kVersionPath, file);
        found.reset();
        ASSERT_TRUE(runCheck());
        EXPECT_FALSE(found.has_value()) << file;
        EXPECT_EQ(storedLastUpdate(), static_cast<std::uint32_t>(now()));
    }
}

TEST_F(WeeklyUpdateCheckTest, AServerThatIsDownStaysSilentButCounts) {
    // Nothing answers the connection now. The time is stored all the same, so the next try comes a
    // week later and not at every start.
    server.stop();
    ASSERT_TRUE(runCheck());
    EXPECT_FALSE(found.has_value());
    EXPECT_EQ(storedLastUpdate(), static_cast<std::uint32_t>(now()));
}

TEST_F(WeeklyUpdateCheckTest, OnlyWhenSwitchedOnAndDue) {
    // One hour short of seven days: 601200 seconds have passed.
    settings.lastUpdate = static_cast<std::uint32_t>(now() - 604800 + 3600);
    EXPECT_FALSE(runCheck());
    settings.lastUpdate = 0;
    // A lastUpdate of 0 makes the check due, so only the switch can hold it back.
    settings.general.checkUpdates = 0;
    EXPECT_FALSE(runCheck());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(storedLastUpdate(), 0U);
}

TEST_F(WeeklyUpdateCheckTest, TheProgramsEndCutsTheCheckShortUncounted) {
    server.reply(MakerServices::kVersionPath, "http://x/\n$VERSION\n2.2\n", 200, 20.0);
    // runCheck would wait for the end, so the check is built here, where it can be stopped
    // halfway.
    WeeklyUpdateCheck check({clock, store, settings, MakerServices(server.hostPort())});
    std::atomic<bool> reported{false};
    ASSERT_TRUE(check.start([&](const UpdateCheckOutcome&) { reported = true; }));
    // Makes sure the request is under way, so that stop interrupts a running transfer and not one
    // that never began.
    ASSERT_TRUE(server.waitForRequests(1));
    check.stop();  // long before the server's 20 s
    EXPECT_FALSE(reported.load());
    // A check that was cut short leaves the stored time alone and so stays due at the next start.
    EXPECT_EQ(storedLastUpdate(), 0U);
}

}  // namespace
}  // namespace velkaro
