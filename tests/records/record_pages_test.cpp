// The files of the Log File and Report pages: the checks on leaving a page, "Clear...",
// and the markers and values that confirming a page writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "base/AppSettings.h"
#include "platform/registry/RegistryStore.h"
#include "records/RecordFile.h"
#include "records/RecordPagesApply.h"
#include "support/FakeClock.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

namespace fs = std::filesystem;

// The check has a side effect: a missing file is created empty, while the content of an existing
// one stays untouched.
TEST(RecordFileTest, LeavingAPageFindsTheFileReadyReadOnlyOrImpossible) {
    test::TempDir dir;
    const fs::path missing = dir / "new.log";
    EXPECT_EQ(prepareRecordFile(missing.string()), FileReadiness::Ready);
    ASSERT_TRUE(fs::exists(missing));
    EXPECT_EQ(fs::file_size(missing), 0U);

    const fs::path kept = dir / "kept.log";
    test::writeFile(kept, "old lines\r\n");
    EXPECT_EQ(prepareRecordFile(kept.string()), FileReadiness::Ready);
    EXPECT_EQ(test::readFile(kept), "old lines\r\n");

    // Read-only is the mode's own answer, the same for root.
    ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
    EXPECT_EQ(prepareRecordFile(kept.string()), FileReadiness::ReadOnly);
    // Mode 0200 allows writing but not reading, and that is enough to be ready: the answer depends
    // on the write permission alone.
    ASSERT_EQ(::chmod(kept.c_str(), 0200), 0);
    EXPECT_EQ(prepareRecordFile(kept.string()), FileReadiness::Ready);

    // Missing folders are not created on the way, and a folder or an empty name cannot serve as
    // the file. These cases share one answer.
    EXPECT_EQ(prepareRecordFile((dir / "no such folder" / "x.log").string()),
              FileReadiness::CannotCreate);
    EXPECT_EQ(prepareRecordFile(dir.path().string()), FileReadiness::CannotCreate);
    EXPECT_EQ(prepareRecordFile(""), FileReadiness::CannotCreate);
}

TEST(RecordFileTest, ClearingDeletesTheFileAndFailsWhenThereIsNone) {
    test::TempDir dir;
    const fs::path file = dir / "events.log";
    test::writeFile(file, "x");
    EXPECT_TRUE(deleteRecordFile(file.string()));
    EXPECT_FALSE(fs::exists(file));
    // A second delete finds nothing and reports failure, so the caller can tell a cleared file
    // from one that was not there.
    EXPECT_FALSE(deleteRecordFile(file.string()));
}

// Expected at the top of a log file when its first entry creates it. It is a plain pointer, so
// joining it needs a std::string on the other side, which line() supplies.
constexpr const char* kHeader = "Velkaro [LOGVERSION 1.0]\r\n-\r\n";

// Holds the settings in memory, the store behind them and a running event log, the three things
// that confirming a page changes. The fake clock is never advanced here, so entries carry its
// start time.
class RecordPagesApplyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    RecordPagesApplyTest() {
        settings.load(store);
        // 2002-03-21 18:41:26 UTC, the fake clock's start.
    }
    // Puts the log in force as start-up would.
    void logInForce(std::uint32_t active, std::uint32_t details, const fs::path& file) {
        // Sets the values and has the log take them over without writing a marker: in the tests
        // below, a log put in force and then switched off holds just "Log ended".
        settings.logFile.logActive.store(active);
        settings.logFile.logDetails.store(details);
        settings.logFile.logFilename.set(file.string());
        log.configure(eventLogSettingsOf(settings));
    }
    // One Information entry as the log writes it, stamped with the clock's start in UTC.
    static std::string line(const char* message) {
        return std::string("2002 03 21 : 18 41 26 : I : ") + message + "\r\n";
    }
    // Loads fresh settings through a second store on the same folder, so a value counts as stored
    // when it can be read back, not when it merely changed in the fixture's own objects.
    std::uint32_t stored(SettingId id) {
        AppSettings fresh;
        RegistryStore reader(dir / "config");
        fresh.load(reader);
        return fresh.word(id).load();
    }
    std::string storedText(SettingId id) {
        AppSettings fresh;
        RegistryStore reader(dir / "config");
        fresh.load(reader);
        return fresh.text(id).get();
    }

    // The order of these members matters: the store and the file paths are built from dir, and the
    // log takes the clock and the prompt, so those come first.
    test::TempDir dir;
    RegistryStore store{dir / "config"};
    AppSettings settings;
    FakeClock clock;
    test::RecordingPrompt prompt;
    EventLog log{clock, &prompt};
    fs::path oldFile = dir / "old.log";
    fs::path newFile = dir / "new.log";
};

TEST_F(RecordPagesApplyTest, SwitchingTheLogOnWritesLogStartedIntoTheNewFile) {
    logInForce(0, 15, oldFile);
    applyLogFileSettings(settings, store, log, {1, 15, newFile.string()});
    EXPECT_EQ(test::readFile(newFile), kHeader + line("Log started"));
    // The log was off before, so its former file gets no closing marker and is not even created.
    EXPECT_FALSE(fs::exists(oldFile));
    EXPECT_EQ(stored(SettingId::LogActive), 1U);
    EXPECT_EQ(storedText(SettingId::LogFilename), newFile.string());
    // The running log has to follow as well as the store; otherwise later entries would still go
    // to the old file.
    EXPECT_EQ(log.settings().filename, newFile.string());
}

TEST_F(RecordPagesApplyTest, SwitchingTheLogOffEndsItsFile) {
    logInForce(1, 15, oldFile);
    applyLogFileSettings(settings, store, log, {0, 15, oldFile.string()});
    // The file did not exist, so writing the closing marker creates it, header included.
    EXPECT_EQ(test::readFile(oldFile), kHeader + line("Log ended"));
    EXPECT_EQ(stored(SettingId::LogActive), 0U);
    EXPECT_EQ(log.settings().active, 0U);
}

TEST_F(RecordPagesApplyTest, MovingTheLogEndsTheOldFileAndStartsTheNewOne) {
    logInForce(1, 15, oldFile);
    // The old file starts with its header and one entry, which shows that the closing marker is
    // appended and no second header is written.
    test::writeFile(oldFile, std::string(kHeader) + line("Log started"));
    applyLogFileSettings(settings, store, log, {1, 3, newFile.string()});
    EXPECT_EQ(test::readFile(oldFile), kHeader + line("Log started") + line("Log ended"));
    EXPECT_EQ(test::readFile(newFile), kHeader + line("Log started"));
    // Selection 3 leaves Action out, which 15 had included, so the write is turned away.
    EXPECT_EQ(stored(SettingId::LogDetails), 3U);
    // From now on the new selection holds.
    EXPECT_EQ(log.write(EventCategory::Action, "x"), EventLog::kCategoryOff);
}

// Markers are Information entries and are filtered by the selection that held before the page was
// confirmed, even when the new one would let them through.
TEST_F(RecordPagesApplyTest, TheMarkersPassTheSelectionInForceBeforeTheChange) {
    struct Case {
        const char* name;
        std::uint32_t activeBefore, detailsBefore;
        EventLogSettings page;  // filename filled below
        bool toNewFile;
    };
    // Selection 15 has the four lowest bits set; 14 and 6 both lack bit 1, the Information bit.
    // The last case has Information selected but neither switches nor moves the log, so there is
    // nothing to mark.
    const Case cases[] = {
        {"on, Information deselected before", 0, 14, {1, 15, ""}, true},
        {"off, Information deselected before", 1, 14, {0, 15, ""}, false},
        {"moved, Information deselected before", 1, 6, {1, 15, ""}, true},
        {"only the selection changes", 1, 15, {1, 1, ""}, false},
    };
    for (const Case& c : cases) {
        // The cases share both paths, so a file left by one would spoil the absence checks of the
        // next. Removing a missing file is no error.
        fs::remove(oldFile);
        fs::remove(newFile);
        logInForce(c.activeBefore, c.detailsBefore, oldFile);
        // The cases are constant and hold no path, so each page is copied and given its file here.
        EventLogSettings page = c.page;
        page.filename = (c.toNewFile ? newFile : oldFile).string();
        applyLogFileSettings(settings, store, log, page);
        EXPECT_FALSE(fs::exists(oldFile)) << c.name;
        EXPECT_FALSE(fs::exists(newFile)) << c.name;
        EXPECT_EQ(stored(SettingId::LogDetails), c.page.details) << c.name;
    }
}

TEST_F(RecordPagesApplyTest, TheReportsMarkersGoToTheEventLogNeverToTheReport) {
    logInForce(1, 15, oldFile);
    const fs::path report = dir / "report.txt";
    const fs::path other = dir / "other.txt";
    // Switching on writes "Report started"; the new file name in the next call gives "Report
    // ended" and "Report started"; switching off gives the last "Report ended". The fourth call
    // changes values while the report stays off and adds no marker.
    applyReportSettings(settings, store, log, {1, 0, 5, report.string()});
    applyReportSettings(settings, store, log, {1, 0, 5, other.string()});
    applyReportSettings(settings, store, log, {0, 0, 5, other.string()});
    applyReportSettings(settings, store, log, {0, 1, 7, other.string()});
    EXPECT_EQ(test::readFile(oldFile), kHeader + line("Report started") + line("Report ended") +
                                           line("Report started") + line("Report ended"));
    // Confirming the page does not create a report file.
    EXPECT_FALSE(fs::exists(report));
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(stored(SettingId::ReportActive), 0U);
    EXPECT_EQ(stored(SettingId::ReportAverage), 1U);
    EXPECT_EQ(stored(SettingId::ReportInterval), 7U);
    EXPECT_EQ(storedText(SettingId::ReportFilename), other.string());
    EXPECT_EQ(settings.report.reportInterval.load(), 7U);
}

}  // namespace
}  // namespace velkaro
