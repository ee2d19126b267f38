// velkaro-cli against this machine, read through /proc, checked against /proc itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/Subprocess.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

// Runs the command line as a user would and judges it by exit code, output and error text. The
// fixture puts a temporary configuration directory in front of the arguments, so the cases do not
// read the user's own settings. The sampled process count is held against the numeric entries of
// /proc, counted just before and just after the run. The info output is read through procfs and
// again through PCP, and a small label lookup picks out the fields to compare. The last cases
// check that bad input ends with an error exit.
int processCount() {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // A process appears in /proc as a directory named by its pid, so "1234" counts while
        // "self" and "meminfo" do not. The search finds no wrong character in an empty name
        // either, hence the separate test for it.
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
            ++n;
        }
    }
    return n;
}

class CliMonitorTest : public ::testing::Test {
protected:
    test::ProcessResult cli(std::vector<std::string> args) {
        // The option goes before the subcommand: {"info", "localhost"} becomes {"--config-dir",
        // directory, "info", "localhost"}.
        args.insert(args.begin(), {"--config-dir", dir_.path().string()});
        return test::runCli(args);
    }
    test::TempDir dir_;
};

TEST_F(CliMonitorTest, SampleAsJsonCarriesEveryFormFieldAndAgreesWithProc) {
    const int before = processCount();
    const test::ProcessResult r =
        cli({"sample", "localhost", "--count", "2", "--format", "json", "--source", "procfs"});
    const int after = processCount();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int samples = 0;
    while (std::getline(lines, line)) {
        // parse() throws on text that is not JSON, so a stray message among the samples fails the
        // test.
        const nlohmann::json j = nlohmann::json::parse(line);
        for (const char* key : {"CPULOAD", "CPUPROCESS", "CPUTHREAD", "MEMUSED", "MEMPAGES",
                                "MEMPAGEFILE", "DISKREAD", "DISKWRITE", "DISKTOTAL", "NETRECEIVE",
                                "NETSEND", "NETTOTAL", "HOST", "IP", "UPTIME"}) {
            EXPECT_TRUE(j.contains(key)) << key << " in " << line;
        }
        EXPECT_EQ(j["IP"], "127.0.0.1");
        EXPECT_EQ(j["HOST"], "localhost");
        // Processes come and go while the test runs (builds beside it start hundreds), so
        // the count is checked against what /proc held before and after, with room.
        const int processes = j["CPUPROCESS"].get<int>();
        // With 300 processes before and 340 after, the slack is 20 + 340 / 5 = 88, and 212 to 428
        // are accepted.
        const int slack = 20 + std::max(before, after) / 5;
        EXPECT_GE(processes, std::min(before, after) - slack);
        EXPECT_LE(processes, std::max(before, after) + slack);
        EXPECT_GE(j["CPULOAD"].get<int>(), 0);
        EXPECT_LE(j["CPULOAD"].get<int>(), 100);
        EXPECT_GT(j["UPTIME"].get<int>(), 0);
        ++samples;
    }
    // Without this count, a run that printed nothing would pass, as the loop and its checks would
    // never be entered.
    EXPECT_EQ(samples, 2);
    // The command line reads the settings but never writes them.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "settings.reg"));
}

TEST_F(CliMonitorTest, TopListsAtMostTenProcessesInDescendingOrder) {
    const test::ProcessResult r =
        cli({"top", "localhost", "--metric", "Memory (kB)", "--format", "json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["metric"], "Memory (kB)");
    const auto& processes = j["processes"];
    ASSERT_GE(processes.size(), 1U);
    EXPECT_LE(processes.size(), 10U);
    // Neighbours are compared from the second entry on. Equal values are in order, and a list of
    // one has nothing to compare.
    for (std::size_t i = 1; i < processes.size(); ++i) {
        EXPECT_GE(processes[i - 1]["value"].get<std::int64_t>(),
                  processes[i]["value"].get<std::int64_t>());
    }
}

TEST_F(CliMonitorTest, InfoShowsBootTimeUptimeAndSystem) {
    const test::ProcessResult r = cli({"info", "localhost"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* label : {"Boottime:", "Uptime:", "Version:", "Installed:", "BIOS:"}) {
        EXPECT_NE(r.out.find(label), std::string::npos) << label;
    }
    EXPECT_NE(r.out.find(" minute"), std::string::npos) << r.out;
}

// The text after a label of `info` ("Version:    6.1.44-1 (Debian 12.11)" gives
// "6.1.44-1 (Debian 12.11)"); empty when the line is missing or empty.
std::string infoField(const std::string& out, const std::string& label) {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with(label)) {
            // A label with nothing but spaces behind it finds no text and gives an empty string,
            // the same as a missing line.
            const std::size_t text = line.find_first_not_of(' ', label.size());
            return text == std::string::npos ? "" : line.substr(text);
        }
    }
    return "";
}

TEST_F(CliMonitorTest, ThisMachineReadsTheSameThroughProcAndPcp) {
    const test::ProcessResult viaProc = cli({"info", "localhost", "--source", "procfs"});
    ASSERT_EQ(viaProc.exitCode, 0) << viaProc.err;
    const test::ProcessResult viaPcp = cli({"info", "localhost", "--source", "pcp"});
    // A failing PCP run skips the test instead of failing it; the procfs run above has no such way
    // out.
    if (viaPcp.exitCode != 0) {
        GTEST_SKIP() << "no pmcd answers on this machine: " << viaPcp.err;
    }
    const std::string version = infoField(viaProc.out, "Version:");
    // The version must look like one before the two are compared, or two empty fields would count
    // as equal.
    EXPECT_NE(version.find('.'), std::string::npos) << viaProc.out;
    EXPECT_EQ(infoField(viaPcp.out, "Version:"), version) << viaPcp.out;
    // An installation date is the machine's own or none, never a made-up one.
    EXPECT_EQ(infoField(viaProc.out, "Installed:").find("1970"), std::string::npos) << viaProc.out;
    EXPECT_EQ(infoField(viaPcp.out, "Installed:"), "") << "PCP does not tell it";
}

TEST_F(CliMonitorTest, AnUnknownHostFailsWithTheProgramsMessage) {
    // The name ends in .invalid, a top-level domain reserved so that it never resolves.
    const test::ProcessResult r = cli({"sample", "no-such-host.invalid", "--count", "1"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("Could not resolve no-such-host.invalid"), std::string::npos) << r.err;
}

TEST_F(CliMonitorTest, BadOptionsAreRefused) {
    // Three kinds of misuse share exit code 2: a value out of range, an unknown source name and a
    // missing host.
    EXPECT_EQ(cli({"sample", "localhost", "--interval", "0"}).exitCode, 2);
    EXPECT_EQ(cli({"sample", "localhost", "--source", "wmi"}).exitCode, 2);
    EXPECT_EQ(cli({"top"}).exitCode, 2);
}

}  // namespace
}  // namespace velkaro
