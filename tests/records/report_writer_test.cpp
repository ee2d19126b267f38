/*
 * Drives the report writer with a fake clock and checks when it adds a row to the report file and
 * what the row holds. A test fills the settings and the reading, calls firstSample() once to set
 * the starting marks, and then samplesFor(), which moves the clock by a second before each check.
 * The writer holds references to the settings and the clock, so a test can change the interval,
 * the file or the wall time between checks. Rows are read back from the file and split into
 * fields.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <vector>

#include "base/AppSettings.h"
#include "records/ReportWriter.h"
#include "support/FakeClock.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

// The fake clock starts at 2002-03-21 18:41:26; the tests run with TZ=UTC.
constexpr std::string_view kHeader =
    "Velkaro [REPORTVERSION 1.0]\r\n-\r\nDate\tTime\tIP Address\tCPU Load (%)\tCPU "
    "Processes\tCPU Threads\tMemory Used (MB)\tMemory Pages/sec\tMemory Pagefile (%)\tDisk "
    "Read (%)\tDisk Write (%)\tDisk Total (kB/s)\tNetwork Receive (kB/s)\tNetwork Send "
    "(kB/s)\tNetwork Total (kB/s)\r\n";

// Gives each field its own number, so a value in the wrong column shows. sampleOf(10) runs from 10
// for the CPU load to 21 for the network send rate.
ResourceSample sampleOf(std::int64_t base) {
    ResourceSample s;
    s.cpuLoad = base;
    s.processes = base + 1;
    s.threads = base + 2;
    s.memUsed = base + 3;
    s.memPages = base + 4;
    s.memPagefile = base + 5;
    s.diskReadRate = base + 6;
    s.diskWriteRate = base + 7;
    s.diskReadBusy = base + 8;
    s.diskWriteBusy = base + 9;
    s.netReceive = base + 10;
    s.netSend = base + 11;
    return s;
}

// Skips as many characters as the header has without comparing them, so it suits only a text that
// starts with the header. An empty text, as from a missing file, gives no rows.
std::vector<std::string> rowsOf(const std::string& text) {
    std::vector<std::string> rows;
    std::size_t pos = kHeader.size();
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        rows.push_back(text.substr(pos, end - pos));
        // A last line without CRLF still counts as a row: substr takes what is left, and the
        // position moves to the end so the loop stops.
        pos = end == std::string::npos ? text.size() : end + 2;
    }
    return rows;
}

// Empty fields between tabs are kept, but getline yields nothing after a trailing tab, so an empty
// last column would make the count one short.
std::vector<std::string> fieldsOf(const std::string& row) {
    std::vector<std::string> fields;
    std::stringstream in(row);
    for (std::string field; std::getline(in, field, '\t');) {
        fields.push_back(field);
    }
    return fields;
}

class ReportWriterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ReportWriterTest() {
        // The base case the tests vary: report on, current values rather than averages, one row a
        // minute.
        settings_.report.reportActive = 1;
        settings_.report.reportAverage = 0;
        settings_.report.reportInterval = 1;
        settings_.report.reportFilename.set(file().string());
        reading_.hostAddress = "10.0.0.7";
        reading_.current = sampleOf(10);
    }
    std::filesystem::path file() const { return dir_ / "report.txt"; }
    std::string text() const {
        // A file that does not exist reads as empty, so tests can count rows before the first
        // write.
        return std::filesystem::exists(file()) ? test::readFile(file()) : std::string();
    }

    // One check a second for `span`, as the window runs it after each sample.
    void samplesFor(seconds span) {
        // Time moves before the check, so the last check falls exactly at the end of the span: 60
        // seconds bring one at second 60, and 59 stop just short.
        for (seconds s{0}; s < span; ++s) {
            clock_.advance(seconds(1));
            writer_.Check(reading_);
        }
    }
    // The first presented sample of a run: its check sets the marks; sampleValid only
    // becomes 1 after it.
    void firstSample() {
        // The clock stands still here, so the first interval counts from the moment of this call.
        reading_.sampleValid = false;
        writer_.Check(reading_);
        reading_.sampleValid = true;
    }

    test::TempDir dir_;
    FakeClock clock_;
    test::RecordingPrompt prompt_;
    AppSettings settings_;
    ReportReading reading_;
    // Declared last because it is given the settings, the clock and the prompt above it, which
    // must exist before it and outlive it.
    ReportWriter writer_{settings_, clock_, &prompt_};
};

TEST_F(ReportWriterTest, TheFirstRowComesOneIntervalAfterTheFirstSampleWithTheHeaderFirst) {
    firstSample();
    samplesFor(seconds(59));
    EXPECT_FALSE(std::filesystem::exists(file()));
    samplesFor(seconds(1));
    // The two disk rates, 16 and 17, appear just as their total 33, while the read and write
    // columns show the busy values 18 and 19. The network total is 20 + 21 = 41. Sixty seconds
    // after 18:41:26 it is 18:42.
    EXPECT_EQ(text(), std::string(kHeader) +
                          "2002-03-21\t18:42\t10.0.0.7\t10\t11\t12\t13\t14\t15\t18\t19\t33\t20\t21"
                          "\t41\r\n");
    EXPECT_TRUE(prompt_.shown().empty());
}

TEST_F(ReportWriterTest, RowsComeOnceAMinuteEachStampedWithTheMinuteOfWriting) {
    firstSample();
    // 210 seconds hold three full minutes, with rows at seconds 60, 120 and 180; the remaining 30
    // give none.
    samplesFor(minutes(3) + seconds(30));
    const auto rows = rowsOf(text());
    ASSERT_EQ(rows.size(), 3U);
    // The search starts at position 1, past the header at 0, so it would find a second copy.
    EXPECT_EQ(text().find(kHeader, 1), std::string::npos);
    const char* stamps[] = {"18:42", "18:43", "18:44"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(fieldsOf(rows[i]).at(1), stamps[i]) << rows[i];
    }
}

TEST_F(ReportWriterTest, TheIntervalFollowsReportIntervalAndAnOutOfRangeValueActsAsItsDefault) {
    settings_.report.reportInterval = 3;
    firstSample();
    samplesFor(minutes(7));
    EXPECT_EQ(rowsOf(text()).size(), 2U);  // at 3 and 6 minutes
    settings_.report.reportInterval = 0;   // only a hand-edited file holds this
    // The last row came at 6:00. With the interval now one minute, the check at 7:01 is already
    // due and the next row follows at 8:01. Counting from the row actually written puts the one
    // after at 9:01, beyond this run, hence four in all.
    samplesFor(minutes(2));
    EXPECT_EQ(rowsOf(text()).size(), 4U);
}

TEST_F(ReportWriterTest, AHostChangeRestartsTheInterval) {
    firstSample();
    samplesFor(seconds(30));
    reading_.hostAddress = "10.0.0.8";
    // The change is seen at the next sample; the old host's minute would have ended half
    // a minute later, and writes nothing.
    samplesFor(seconds(60));
    EXPECT_FALSE(std::filesystem::exists(file()));
    samplesFor(seconds(1));  // a full minute after the sample that showed the change
    const auto rows = rowsOf(text());
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(fieldsOf(rows[0]).at(2), "10.0.0.8");
    EXPECT_EQ(fieldsOf(rows[0]).at(1), "18:42");
}

TEST_F(ReportWriterTest, ASampleNotYetValidNeverWritesNorNoticesAHostChange) {
    firstSample();
    reading_.sampleValid = false;
    samplesFor(minutes(2));
    EXPECT_FALSE(std::filesystem::exists(file()));
    // The connection to another host has not completed a sample yet: the change counts
    // from its first valid sample, so the minute that passed is no interval of its own.
    reading_.hostAddress = "10.0.0.8";
    samplesFor(seconds(30));
    // The check at second 151 is the first valid one and restarts the interval, so the row comes
    // at 211. Had the earlier time counted, 151 seconds would have brought a row at once.
    reading_.sampleValid = true;
    samplesFor(seconds(60));
    EXPECT_FALSE(std::filesystem::exists(file()));
    samplesFor(seconds(1));
    EXPECT_EQ(rowsOf(text()).size(), 1U);
}

TEST_F(ReportWriterTest, AveragesAreTheSumsOverTheCountAndTheTotalsAveragesOfTheSums) {
    settings_.report.reportAverage = 1;
    reading_.current = sampleOf(1000);  // not used for averages
    // The sums not set below keep their place numbers, such as 1 for processes and 8 for disk read
    // busy. The odd ones leave a remainder when halved, which shows how the division rounds: -7 /
    // 2 gives -3, where rounding down would give -4.
    reading_.totals.sums = sampleOf(0);
    reading_.totals.sums.diskReadRate = 3;
    reading_.totals.sums.diskWriteRate = 3;
    reading_.totals.sums.netReceive = 5;
    reading_.totals.sums.netSend = -1;
    reading_.totals.sums.cpuLoad = -7;
    reading_.totals.count = 2;
    firstSample();
    samplesFor(minutes(1));
    const auto fields = fieldsOf(rowsOf(text()).at(0));
    // Date, time and address are followed by twelve values. The test stops on another count, since
    // it indexes up to 14.
    ASSERT_EQ(fields.size(), 15U);
    EXPECT_EQ(fields[3], "-3");  // truncated towards zero
    EXPECT_EQ(fields[4], "0");   // 1 / 2
    EXPECT_EQ(fields[9], "4");   // disk read busy: 8 / 2
    // Disk total: (3 + 3) / 2 = 3, while the two averages 1 + 1 make 2.
    EXPECT_EQ(fields[11], "3");
    // Network: 5 / 2 = 2, -1 / 2 = 0, total (5 - 1) / 2 = 2.
    EXPECT_EQ(fields[12], "2");
    EXPECT_EQ(fields[13], "0");
    EXPECT_EQ(fields[14], "2");
}

TEST_F(ReportWriterTest, EachValueIsTheSignedDecimalOfItsLow32Bits) {
    // 2^32 + 5 keeps 5 in its low 32 bits, and 0xFFFFFFFF has all of them set, which reads as -1
    // when signed. An ordinary small negative such as -2 comes through unchanged.
    reading_.current.cpuLoad = (std::int64_t{1} << 32) + 5;
    reading_.current.processes = 0xFFFFFFFFLL;
    reading_.current.memUsed = -2;
    firstSample();
    samplesFor(minutes(1));
    const auto fields = fieldsOf(rowsOf(text()).at(0));
    EXPECT_EQ(fields[3], "5");
    EXPECT_EQ(fields[4], "-1");
    EXPECT_EQ(fields[6], "-2");
}

TEST_F(ReportWriterTest, ADeletedFileIsRecreatedWithItsHeaderAndAFileWithoutOneGetsNone) {
    firstSample();
    samplesFor(minutes(1));
    std::filesystem::remove(file());
    samplesFor(minutes(1));
    // rfind with position 0 looks at the very start only, which makes it a test for the prefix.
    EXPECT_EQ(text().rfind(kHeader, 0), 0U);
    EXPECT_EQ(rowsOf(text()).size(), 1U);
    EXPECT_EQ(fieldsOf(rowsOf(text())[0]).at(1), "18:43");

    test::writeFile(file(), "operator's notes\r\n");
    samplesFor(minutes(1));
    // The notes take 18 characters with their line end, so the "20" after them is the start of the
    // row's date: the row is appended directly, with no header between.
    EXPECT_EQ(text().substr(0, 20), "operator's notes\r\n20");
    EXPECT_EQ(text().find("Velkaro"), std::string::npos);
}

TEST_F(ReportWriterTest, AFileThatCannotBeCreatedLosesTheRowAndTheNextComesAnIntervalLater) {
    settings_.report.reportFilename.set((dir_ / "missing-dir" / "report.txt").string());
    firstSample();
    samplesFor(minutes(1));
    EXPECT_EQ(prompt_.shown(), std::vector<std::string>{"Failed to create report file"});
    EXPECT_EQ(prompt_.icons(), std::vector<PromptIcon>{PromptIcon::Error});
    // The file could be created from here on, yet the next 59 checks write nothing: the failed
    // attempt used up its interval like a written row.
    std::filesystem::create_directory(dir_ / "missing-dir");
    samplesFor(seconds(59));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing-dir" / "report.txt"));
    samplesFor(seconds(1));
    EXPECT_EQ(rowsOf(test::readFile(dir_ / "missing-dir" / "report.txt")).size(), 1U);
    EXPECT_EQ(prompt_.shown().size(), 1U);
}

TEST_F(ReportWriterTest, AFailedWriteSaysSo) {
    // On Linux this device can be opened, but writes to it fail as on a full disk, which leads
    // past the create error to the write error.
    settings_.report.reportFilename.set("/dev/full");
    firstSample();
    samplesFor(minutes(1));
    EXPECT_EQ(prompt_.shown(), std::vector<std::string>{"Failed to write to report file"});
    EXPECT_EQ(prompt_.icons(), std::vector<PromptIcon>{PromptIcon::Error});
}

TEST_F(ReportWriterTest, TheIntervalRunsOnSteadyTimeWhileTheRowsCarryTheWallClock) {
    firstSample();
    samplesFor(seconds(30));
    // Someone sets the system clock back an hour: the minute still ends on time, and the
    // row carries the time the clock now shows.
    clock_.setWall(clock_.wallNow() - std::chrono::hours(1));
    // The wall clock goes from 18:41:56 to 17:41:56 and 30 seconds later shows 17:42:26. An
    // interval measured on it would have had another hour to wait.
    samplesFor(seconds(30));
    const auto rows = rowsOf(text());
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(fieldsOf(rows[0]).at(1), "17:42");
}

}  // namespace
}  // namespace velkaro
