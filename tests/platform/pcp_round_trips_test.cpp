// What PcpSource asks of this machine's pmcd: connecting with the monitor's counters takes a
// handful of requests, and a Top 10's process list asks only for the names of processes not
// seen before.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/perf/PcpSource.h"
#include "support/BackgroundProcess.h"
#include "support/TempDir.h"

namespace velkaro::perf {
namespace {

namespace fs = std::filesystem;

const std::string kMachine = "127.0.0.1";

// Waits until the process runs the named program (it was forked, and may not have exec'd
// yet); false when it ended first.
bool runs(const test::BackgroundProcess& p, const std::string& name) {
    for (;;) {
        std::ifstream in("/proc/" + std::to_string(p.pid()) + "/comm");
        std::string comm;
        if (!std::getline(in, comm)) return false;
        if (comm == name) return true;
        std::this_thread::yield();
    }
}

std::string path(const std::string& rest) {
    return "\\\\" + kMachine + "\\" + rest;
}

TEST(PcpRoundTrips, ConnectingWithTheMonitorsCountersTakesFiveRequests) {
    PcpSource pcp;
    if (pcp.connectMachine(kMachine) != kSuccess) {
        GTEST_SKIP() << "no pmcd answers on 127.0.0.1 (scripts/services/pmcd.sh start)";
    }
    QueryHandle q = 0;
    ASSERT_EQ(pcp.openQuery(q), kSuccess);
    for (const char* p :
         {"System\\System Up Time", "Processor(_Total)\\% Processor Time", "System\\Processes",
          "Process(_Total)\\Thread Count", "Memory\\Committed Bytes", "Memory\\Pages/sec",
          "Paging File(_Total)\\% Usage", "PhysicalDisk(_Total)\\Disk Read Bytes/sec",
          "PhysicalDisk(_Total)\\Disk Write Bytes/sec", "PhysicalDisk(_Total)\\% Disk Read Time",
          "PhysicalDisk(_Total)\\% Disk Write Time",
          "Network Interface(lo (Loopback))\\Bytes Received/sec",
          "Network Interface(lo (Loopback))\\Bytes Sent/sec"}) {
        CounterHandle c = 0;
        EXPECT_EQ(pcp.addCounter(q, path(p), c), kSuccess) << p;
    }
    // The greeting, the names, their descriptors, the interfaces' names, one fetch of the
    // processors and disks.
    EXPECT_LE(pcp.roundTrips(), 5);
    const long before = pcp.roundTrips();
    ASSERT_EQ(pcp.collectQueryData(q), kSuccess);
    EXPECT_EQ(pcp.roundTrips() - before, 1) << "a collection is one fetch";
}

class PcpProcessList : public ::testing::Test {
protected:
    void SetUp() override {
        if (pcp_.connectMachine(kMachine) != kSuccess) {
            GTEST_SKIP() << "no pmcd answers on 127.0.0.1 (scripts/services/pmcd.sh start)";
        }
        ASSERT_EQ(pcp_.openQuery(query_), kSuccess);
        // The kernel names a process after the file it runs.
        fs::copy_file("/bin/sleep", dir_ / kFresh);
        fs::permissions(dir_ / kFresh, fs::perms::owner_all);
    }
    std::vector<std::string> processes() {
        std::vector<std::string> names, counters;
        EXPECT_EQ(pcp_.enumObjectItems(kMachine, "Process", names, counters), kSuccess);
        return names;
    }
    static bool lists(const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // A counter on every process listed, as the Top 10 adds them.
    std::vector<CounterHandle> watchAll(const std::vector<std::string>& names) {
        std::vector<CounterHandle> handles;
        for (const std::string& n : names) {
            if (n == "_Total") continue;
            CounterHandle c = 0;
            if (pcp_.addCounter(query_, path("Process(" + n + ")\\% Processor Time"), c) ==
                kSuccess) {
                handles.push_back(c);
            }
        }
        return handles;
    }
    void unwatch(const std::vector<CounterHandle>& handles) {
        for (CounterHandle c : handles) pcp_.removeCounter(c);
    }

    static PcpSource::Options slowMachine() {
        PcpSource::Options o;
        o.processListAge = std::chrono::minutes(1);  // however slow the build under test
        return o;
    }

    static constexpr const char* kFresh = "vkpcpfresh";
    PcpSource pcp_{slowMachine()};
    QueryHandle query_ = 0;
    test::TempDir dir_;
};

TEST_F(PcpProcessList, ATop10sNextListAsksOnlyForNewProcessesInOneFetch) {
    const std::vector<CounterHandle> watched = watchAll(processes());
    ASSERT_GT(watched.size(), 2u);
    {
        // Started after the list: the Top 10's collection, which asks for every process,
        // sees it; the next list asks for its name, and for nothing else.
        test::BackgroundProcess fresh({(dir_ / kFresh).string(), "60"}, {}, dir_.path(), "fresh");
        ASSERT_TRUE(fresh.started() && runs(fresh, kFresh));
        ASSERT_EQ(pcp_.collectQueryData(query_), kSuccess);
        unwatch(watched);
        long before = pcp_.fetches();
        EXPECT_TRUE(lists(processes(), kFresh));
        EXPECT_EQ(pcp_.fetches() - before, 1) << "one fetch of the new processes' names";

        // Listed again at once: nothing new is asked for twice.
        before = pcp_.fetches();
        EXPECT_TRUE(lists(processes(), kFresh));
        EXPECT_EQ(pcp_.fetches() - before, 0);

        EXPECT_TRUE(fresh.stop(SIGKILL).after < std::chrono::seconds(20));
    }
    // Gone by the last collection: gone from the list, without a fetch of every name. On a
    // loaded machine pmcd's proc agent can still answer with a process killed a moment
    // ago, so the collection is taken again until its answer has it gone.
    bool gone = false;
    for (int attempt = 0; attempt < 50 && !gone; ++attempt) {
        const std::vector<CounterHandle> again = watchAll(processes());
        ASSERT_EQ(pcp_.collectQueryData(query_), kSuccess);
        unwatch(again);
        const long before = pcp_.fetches();
        gone = !lists(processes(), kFresh);
        EXPECT_LE(pcp_.fetches() - before, 1);
    }
    EXPECT_TRUE(gone);
}

TEST_F(PcpProcessList, WithoutARecentCollectionOfEveryProcessTheListIsAskedInFull) {
    PcpSource::Options options;
    options.processListAge = std::chrono::milliseconds(0);
    PcpSource stale(options);
    ASSERT_EQ(stale.connectMachine(kMachine), kSuccess);
    std::vector<std::string> names, counters;
    ASSERT_EQ(stale.enumObjectItems(kMachine, "Process", names, counters), kSuccess);
    test::BackgroundProcess fresh({(dir_ / kFresh).string(), "60"}, {}, dir_.path(), "fresh");
    ASSERT_TRUE(fresh.started() && runs(fresh, kFresh));
    // No collection since: the list is the host's whole list of now.
    ASSERT_EQ(stale.enumObjectItems(kMachine, "Process", names, counters), kSuccess);
    EXPECT_TRUE(lists(names, kFresh));
}

}  // namespace
}  // namespace velkaro::perf
