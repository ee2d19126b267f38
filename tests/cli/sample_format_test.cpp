// The command line's text output: a name that a process or host chose stays on its line
// and sends nothing to the terminal.
#include <gtest/gtest.h>

#include <string>

#include "cli/SampleFormat.h"

namespace velkaro::cli {
namespace {

TEST(SampleFormat, NamesFromHostsAndProcessesStayOnTheirLines) {
    // Control characters and bytes that are not valid UTF-8 each become one question mark, while
    // valid multi-byte characters pass unchanged.
    const std::vector<std::pair<std::string, std::int64_t>> rows = {
        {"evil\n    999999  init", 12},
        {"paint\x1B]0;owned\x07", 7},
        {"caf\xC3\xA9 \xE2\x80\x94 ok", 5},
        {"bad\xFF", 1},
    };
    // Numbers are right-aligned to twelve columns and followed by two spaces, so a line break
    // inside a name would otherwise let it imitate a row.
    EXPECT_EQ(top10Text("CPU (%)", rows),
              "Top 10 by CPU (%)\n"
              "          12  evil?    999999  init\n"
              "           7  paint?]0;owned?\n"
              "           5  caf\xC3\xA9 \xE2\x80\x94 ok\n"
              "           1  bad?\n");

    const std::string line = sampleLine("x\r\n2026 01 01 : 00 00 00 : C : fake", "10.0.0.7", {});
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    // The carriage return and the line feed are replaced separately, hence two question marks.
    // Searching backwards from position 0 can match just there, which makes this a test for the
    // prefix.
    EXPECT_EQ(line.rfind("x??2026 01 01 : 00 00 00 : C : fake (10.0.0.7)  cpu ", 0), 0U) << line;
}

TEST(SampleFormat, CsvRowsLineUpUnderTheirHeaderAndQuoteWhatNeedsIt) {
    EXPECT_EQ(sampleCsvHeader(),
              "Time,Host,Address,CPU Load (%),CPU Processes,CPU Threads,Memory Used (MB),"
              "Memory Pages/sec,Memory Pagefile (%),Disk Read (%),Disk Write (%),"
              "Disk Total (kB/s),Network Receive (kB/s),Network Send (kB/s),"
              "Network Total (kB/s),Uptime (s)");
    MonitorSnapshot s;
    // The quotes and the comma force the field into quotes, with inner quotes doubled; the line
    // break becomes a question mark, so the row stays on one line.
    s.hostName = "web \"one\", east\n";
    s.hostAddress = "10.0.0.7";
    s.current = {.cpuLoad = 42,
                 .processes = 180,
                 .threads = 900,
                 .memUsed = 2048,
                 .memPages = 3,
                 .memPagefile = 7,
                 .diskReadRate = 100,
                 .diskWriteRate = 50,
                 .diskReadBusy = 4,
                 .diskWriteBusy = 2,
                 .netReceive = 30,
                 .netSend = 12};
    s.uptime = UptimeParts::fromSeconds(90061);
    // The disk columns give the busy figures 4 and 2, then the sum of the rates, 100 + 50 = 150.
    // The network columns give 30, 12 and their sum 42.
    EXPECT_EQ(sampleCsvRow("2026-12-19 15:04:05", s, false),
              "2026-12-19 15:04:05,\"web \"\"one\"\", east?\",10.0.0.7,"
              "42,180,900,2048,3,7,4,2,150,30,12,42,90061");
    // Averages as the other formats give them: the sums over the count.
    s.totals.add(s.current);
    s.totals.add(ResourceSample{.cpuLoad = 0});
    // The count is set by hand in place of an advance between the samples. The second sample is
    // all zeros, so the averages are halves: 42 / 2 = 21, 180 / 2 = 90, 900 / 2 = 450 and 2048 / 2
    // = 1024.
    s.totals.count = 2;
    EXPECT_NE(sampleCsvRow("t", s, true).find(",21,90,450,1024,"), std::string::npos)
        << sampleCsvRow("t", s, true);
}

}  // namespace
}  // namespace velkaro::cli
