// velkaro-cli watching a host that is really remote: a network namespace with an address of
// its own running its own pmcd (tests/integration/pcp_hosts.sh), reached through PCP.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "support/Drive.h"
#include "support/Subprocess.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

const std::string kScript = VELKARO_SOURCE_DIR "/tests/integration/pcp_hosts.sh";

// Host numbers of their own, so that these tests can run beside the source tests.
constexpr int kSampledHost = 41;
constexpr int kLostHost = 42;
constexpr int kClosedHost = 47;

bool hosts(const std::string& args) {
    return std::system((kScript + " " + args + " >/dev/null 2>&1").c_str()) == 0;
}

class CliPcpHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "network namespaces need root";
        }
    }
    void TearDown() override {
        // ctest runs each test in a process of its own, side by side: only this test's host.
        if (host_ != 0) {
            hosts("down " + std::to_string(host_));
        }
    }
    // `mode` "closed" keeps the host's proc agent closed to remote readers.
    bool up(int n, const std::string& mode = "open") {
        host_ = n;
        return hosts("up " + std::to_string(n) + " " + mode);
    }
    test::ProcessResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--config-dir", dir_.path().string()});
        return test::runCli(args);
    }
    test::TempDir dir_;
    int host_ = 0;
};

TEST_F(CliPcpHostTest, SamplesAndTop10OfARemoteHost) {
    ASSERT_TRUE(up(kSampledHost));
    const std::string address = "10.77.41.2";
    const test::ProcessResult sample = cli({"sample", address, "--count", "2", "--format", "json"});
    ASSERT_EQ(sample.exitCode, 0) << sample.err;
    std::istringstream lines(sample.out);
    std::string line;
    int samples = 0;
    while (std::getline(lines, line)) {
        const nlohmann::json j = nlohmann::json::parse(line);
        EXPECT_EQ(j["IP"], address);
        EXPECT_GT(j["UPTIME"].get<int>(), 0);
        EXPECT_GT(j["CPUPROCESS"].get<int>(), 0);
        EXPECT_GT(j["MEMUSED"].get<int>(), 0);
        ++samples;
    }
    EXPECT_EQ(samples, 2);

    const test::ProcessResult top = cli({"top", address, "--format", "json"});
    ASSERT_EQ(top.exitCode, 0) << top.err;
    const nlohmann::json j = nlohmann::json::parse(top.out);
    EXPECT_GE(j["processes"].size(), 1U);
    EXPECT_LE(j["processes"].size(), 10U);
}

TEST_F(CliPcpHostTest, AHostThatGoesAwayIsLoggedAndEndsTheRun) {
    ASSERT_TRUE(up(kLostHost));
    const std::string address = "10.77.42.2";
    const std::string log = (dir_ / "events.log").string();
    for (const auto& [value, kind, data] :
         {std::tuple<std::string, std::string, std::string>{"LogActive", "dword", "1"},
          {"LogFilename", "string", log}}) {
        ASSERT_EQ(cli({"settings", "set", "Settings\\Log File", value, kind, data}).exitCode, 0);
    }
    test::ProcessResult run;
    std::thread watcher([&] { run = cli({"sample", address}); });
    // Once the connection is announced, the host stops answering.
    const bool connected = test::waitUntil(
        [&] { return test::readFile(log).find("I : Connected to") != std::string::npos; });
    hosts("stop " + std::to_string(kLostHost));
    watcher.join();
    ASSERT_TRUE(connected);
    EXPECT_NE(run.exitCode, 0);
    const std::string events = test::readFile(log);
    EXPECT_NE(events.find("P : Connection to host " + address + " (" + address +
                          ") lost (PdhCollectQueryData)"),
              std::string::npos)
        << events;
    EXPECT_NE(run.err.find("Connection to host was lost (PdhCollectQueryData, "), std::string::npos)
        << run.err;
}

TEST_F(CliPcpHostTest, AHostThatRefusesProcessDataIsExplainedNotShownBare) {
    ASSERT_TRUE(up(kClosedHost, "closed"));
    const std::string address = "10.77.47.2";
    const test::ProcessResult top = cli({"top", address});
    EXPECT_EQ(top.exitCode, 1) << top.err;
    EXPECT_EQ(top.out, "") << "no bare header";
    EXPECT_NE(top.err.find(address + ") gives no per-process data: its PCP proc agent refuses "
                                     "remote readers (run it with -A"),
              std::string::npos)
        << top.err;
    // Nor has it the IO counters of its processes, and asking for them is refused.
    const test::ProcessResult io = cli({"top", address, "--metric", "IO Read"});
    EXPECT_EQ(io.exitCode, 2) << io.err;
    EXPECT_EQ(io.out, "");
    EXPECT_NE(io.err.find("has no per-process IO counters, so no \"IO Read\" list"),
              std::string::npos)
        << io.err;
}

}  // namespace
}  // namespace velkaro
