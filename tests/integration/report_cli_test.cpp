// velkaro-cli watch keeps the report file of this machine: a real run with a one-minute
// interval whose minutes last a second (VELKARO_REPORT_MINUTE_MS), read back with Python's
// csv module as a spreadsheet would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "support/Subprocess.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

class ReportCliTest : public testing::Test {
protected:
    ReportCliTest() { std::filesystem::create_directories(runtime_); }

    void set(const std::string& key, const std::string& value, const std::string& kind,
             const std::string& data) {
        const auto result = test::runCli(
            {"--config-dir", config_.path().string(), "settings", "set", key, value, kind, data});
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    test::TempDir config_;
    test::TempDir scratch_;
    std::filesystem::path runtime_ = scratch_ / "runtime";
};

TEST_F(ReportCliTest, WatchWritesAReportThatPythonsCsvModuleReadsBack) {
    const std::string report = (scratch_ / "report.txt").string();
    set("Settings\\Statistics", "QueryInterval", "dword", "1");
    set("Settings\\Report", "ReportActive", "dword", "1");
    set("Settings\\Report", "ReportAverage", "dword", "0");
    set("Settings\\Report", "ReportInterval", "dword", "1");
    set("Settings\\Report", "ReportFilename", "string", report);

    // Eight seconds of watching, then SIGINT, as an operator's Ctrl-C.
    const auto run = test::runProcess(
        {"/usr/bin/timeout", "--preserve-status", "-s", "INT", "8", VELKARO_CLI_PATH,
         "--config-dir", config_.path().string(), "watch", "localhost"},
        {"XDG_RUNTIME_DIR=" + runtime_.string(), "VELKARO_REPORT_MINUTE_MS=1000"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_TRUE(std::filesystem::exists(report)) << run.out;

    const std::string raw = test::readFile(report);
    // Every line ends in CR LF, and no LF stands alone.
    ASSERT_GE(raw.size(), 2U);
    EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), std::count(raw.begin(), raw.end(), '\r'));

    const auto read = test::runProcess(
        {"/usr/bin/python3", VELKARO_SOURCE_DIR "/tests/integration/report_reader.py", report});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    const nlohmann::json table = nlohmann::json::parse(read.out, nullptr, false);
    ASSERT_FALSE(table.is_discarded()) << read.out;
    EXPECT_EQ(table["title"], nlohmann::json::array({"Velkaro [REPORTVERSION 1.0]"}));
    EXPECT_EQ(table["separator"], nlohmann::json::array({"-"}));
    EXPECT_EQ(table["columns"],
              nlohmann::json::array({"Date", "Time", "IP Address", "CPU Load (%)", "CPU Processes",
                                     "CPU Threads", "Memory Used (MB)", "Memory Pages/sec",
                                     "Memory Pagefile (%)", "Disk Read (%)", "Disk Write (%)",
                                     "Disk Total (kB/s)", "Network Receive (kB/s)",
                                     "Network Send (kB/s)", "Network Total (kB/s)"}));
    // A row a second after the first sample's: several in eight seconds, fewer under a
    // sanitizer's pace.
    const auto& rows = table["rows"];
    ASSERT_GE(rows.size(), 2U) << raw;
    const std::regex date(R"(\d{4}-\d{2}-\d{2})");
    const std::regex time(R"(\d{2}:\d{2})");
    const std::regex number(R"(-?\d+)");
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 15U) << row.dump();
        EXPECT_TRUE(std::regex_match(row[0].get<std::string>(), date)) << row.dump();
        EXPECT_TRUE(std::regex_match(row[1].get<std::string>(), time)) << row.dump();
        EXPECT_EQ(row[2], "127.0.0.1");
        for (std::size_t i = 3; i < row.size(); ++i) {
            EXPECT_TRUE(std::regex_match(row[i].get<std::string>(), number)) << row.dump();
        }
        EXPECT_GT(std::stoll(row[4].get<std::string>()), 0) << "processes";
        EXPECT_GT(std::stoll(row[6].get<std::string>()), 0) << "memory used";
        // Current values: the network total is the sum of the two rates of the same sample.
        EXPECT_EQ(std::stoll(row[14].get<std::string>()),
                  std::stoll(row[12].get<std::string>()) + std::stoll(row[13].get<std::string>()))
            << row.dump();
    }
}

}  // namespace
}  // namespace velkaro
