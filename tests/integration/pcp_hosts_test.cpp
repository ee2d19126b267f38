// Remote hosts that are really remote: network namespaces with addresses of their own, each
// running its own pmcd (tests/integration/pcp_hosts.sh), watched through PcpSource; and
// this machine's own figures through ProcfsSource and PcpSource, checked against /proc.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/perf/PcpSource.h"
#include "platform/perf/ProcfsSource.h"
#include "platform/perf/SourceRouter.h"
#include "platform/time/SystemClock.h"

namespace velkaro::perf {
namespace {

namespace fs = std::filesystem;

const std::string kScript = VELKARO_SOURCE_DIR "/tests/integration/pcp_hosts.sh";

bool hosts(const std::string& args) {
    return std::system((kScript + " " + args + " >/dev/null 2>&1").c_str()) == 0;
}

std::string counterPath(const std::string& machine, const std::string& rest) {
    return "\\\\" + machine + "\\" + rest;
}

// A query of some counters on one machine of one source, collected twice.
struct Sampled {
    Source& source;
    QueryHandle query = 0;
    std::vector<CounterHandle> handles;

    Sampled(Source& s, const std::string& machine, const std::vector<std::string>& paths)
        : source(s) {
        EXPECT_EQ(source.openQuery(query), kSuccess);
        for (const std::string& p : paths) {
            CounterHandle c = 0;
            EXPECT_EQ(source.addCounter(query, counterPath(machine, p), c), kSuccess) << p;
            handles.push_back(c);
        }
    }
    ~Sampled() { source.closeQuery(query); }
    Status collect() { return source.collectQueryData(query); }
    std::int64_t value(std::size_t i) {
        std::int64_t v = -1;
        EXPECT_EQ(source.formattedLarge(handles.at(i), v), kSuccess) << i;
        return v;
    }
};

std::vector<std::string> instances(Source& s, const std::string& machine, const std::string& o) {
    std::vector<std::string> inst, counters;
    EXPECT_EQ(s.enumObjectItems(machine, o, inst, counters), kSuccess) << o;
    return inst;
}

std::uint64_t meminfoKb(const std::string& key) {
    std::ifstream in("/proc/meminfo");
    std::string k;
    std::uint64_t v = 0;
    std::string unit;
    while (in >> k >> v) {
        std::getline(in, unit);
        if (k == key + ":") return v;
    }
    return 0;
}

std::int64_t procCount() {
    std::int64_t n = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        n += !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
    }
    return n;
}

std::int64_t uptimeSeconds() {
    std::ifstream in("/proc/uptime");
    double up = 0;
    in >> up;
    return static_cast<std::int64_t>(up);
}

std::int64_t swapPercent() {
    const std::uint64_t total = meminfoKb("SwapTotal");
    return total == 0 ? 0
                      : static_cast<std::int64_t>((total - meminfoKb("SwapFree")) * 100 / total);
}

// Uptime, processes, threads, committed bytes and swap use, the quantities checked here.
const std::vector<std::string> kSystemCounters = {
    "System\\System Up Time",        "System\\Processes",
    "Process(_Total)\\Thread Count", "Memory\\Committed Bytes",
    "Paging File(_Total)\\% Usage",  "Memory\\% Memory In Use"};

// A test host for the length of one test. Numbers 1 to 39 are drawn from the process id so
// that test programs of two build trees running at once make hosts of their own (the
// command-line tests use 41 and up).
class TestHost {
public:
    explicit TestHost(int offset, const char* mode = "open")
        : n_(1 + static_cast<int>(::getpid() % 13) * 3 + offset) {
        up_ = hosts("up " + std::to_string(n_) + " " + mode);
    }
    ~TestHost() { hosts("down " + std::to_string(n_)); }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    [[nodiscard]] bool up() const { return up_; }
    [[nodiscard]] std::string address() const { return "10.77." + std::to_string(n_) + ".2"; }
    [[nodiscard]] std::string innerLink() const { return "vk" + std::to_string(n_) + "-ns"; }
    bool run(const std::string& what) { return hosts(what + " " + std::to_string(n_)); }

private:
    int n_;
    bool up_ = false;
};

class PcpHosts : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
        if (std::system("command -v ip >/dev/null && test -x /usr/lib/pcp/bin/pmcd") != 0) {
            GTEST_SKIP() << "ip (iproute2) or pcp is not installed";
        }
    }
    PcpSource pcp;
};

TEST_F(PcpHosts, ARemoteHostShowsItsOwnNetwork) {
    SystemClock clock;
    ProcfsSource procfs(clock);
    SourceRouter router({&procfs, &procfs}, {&pcp, &pcp});
    TestHost host(0);
    ASSERT_TRUE(host.up()) << "could not make a test host (network namespace with pmcd)";
    const std::string h1 = host.address();
    ASSERT_FALSE(router.isLocal(h1));
    ASSERT_EQ(router.connectMachine(h1), kSuccess);
    // The namespace's interfaces, not this machine's: its end of the veth pair and its own
    // loopback, last.
    EXPECT_EQ(instances(router, h1, "Network Interface"),
              (std::vector<std::string>{host.innerLink(), "lo (Loopback)"}));
    const std::vector<std::string> procs = instances(router, h1, "Process");
    ASSERT_GT(procs.size(), 2u);

    Sampled s(router, h1,
              {"System\\System Up Time", "Processor(_Total)\\% Processor Time", "System\\Processes",
               "Process(_Total)\\Thread Count", "Memory\\Committed Bytes", "Memory\\Pages/sec",
               "Paging File(_Total)\\% Usage", "PhysicalDisk(_Total)\\Disk Read Bytes/sec",
               "PhysicalDisk(_Total)\\Disk Write Bytes/sec",
               "PhysicalDisk(_Total)\\% Disk Read Time", "PhysicalDisk(_Total)\\% Disk Write Time",
               "Network Interface(" + host.innerLink() + ")\\Bytes Received/sec",
               "Network Interface(" + host.innerLink() + ")\\Bytes Sent/sec",
               "Process(" + procs.front() + ")\\Working Set"});
    const long before = pcp.fetches();
    ASSERT_EQ(s.collect(), kSuccess);
    EXPECT_EQ(pcp.fetches() - before, 1) << "one round trip for the whole query";
    ASSERT_EQ(s.collect(), kSuccess);
    for (std::size_t i = 0; i < s.handles.size(); ++i) EXPECT_GE(s.value(i), 0) << i;
    EXPECT_NEAR(s.value(0), uptimeSeconds(), 2) << "the namespace shares this machine's kernel";

    RegistryValues v;
    ASSERT_TRUE(router.readKey(h1, RegistryRoot::LocalMachine,
                               "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", v));
    EXPECT_FALSE(v["CurrentVersion"].text.empty());
}

TEST_F(PcpHosts, RefusedProcessDataLeavesAnEmptyProcessList) {
    TestHost host(1, "closed");
    ASSERT_TRUE(host.up()) << "could not make a test host (network namespace with pmcd)";
    const std::string h2 = host.address();
    ASSERT_EQ(pcp.connectMachine(h2), kSuccess);
    EXPECT_TRUE(instances(pcp, h2, "Process").empty());
    CounterHandle c = 0;
    QueryHandle q = 0;
    ASSERT_EQ(pcp.openQuery(q), kSuccess);
    EXPECT_EQ(pcp.addCounter(q, counterPath(h2, "Process(_Total)\\IO Read Bytes/sec"), c),
              PDH_CSTATUS_NO_COUNTER);
    pcp.closeQuery(q);
    // The connection goes on, with threads from the host's system-wide figure.
    Sampled s(pcp, h2, {"Process(_Total)\\Thread Count", "Processor(_Total)\\% Processor Time"});
    ASSERT_EQ(s.collect(), kSuccess);
    ASSERT_EQ(s.collect(), kSuccess);
    EXPECT_GT(s.value(0), 0);
}

TEST_F(PcpHosts, AHostThatStopsFailsWithinItsTimeOut) {
    TestHost host(2);
    ASSERT_TRUE(host.up()) << "could not make a test host (network namespace with pmcd)";
    const std::string h3 = host.address();
    ASSERT_EQ(pcp.connectMachine(h3), kSuccess);
    Sampled s(pcp, h3, {"System\\System Up Time"});
    ASSERT_EQ(s.collect(), kSuccess);

    // It stops answering while the connection stays open: the request time-out (5 s) ends
    // the wait.
    ASSERT_TRUE(host.run("freeze"));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.collect(), PDH_CSTATUS_NO_MACHINE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12));
    EXPECT_EQ(s.collect(), PDH_CSTATUS_NO_MACHINE) << "a lost host stays lost for its query";

    // Its pmcd is gone: connecting again is refused at once.
    ASSERT_TRUE(host.run("stop"));
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(pcp.connectMachine(h3), PDH_CANNOT_CONNECT_MACHINE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));

    // The host comes back: a new connection serves it again.
    ASSERT_TRUE(host.run("up"));
    ASSERT_EQ(pcp.connectMachine(h3), kSuccess);
    Sampled again(pcp, h3, {"System\\System Up Time"});
    EXPECT_EQ(again.collect(), kSuccess);
}

TEST(ThisMachine, ProcfsAgreesWithProc) {
    SystemClock clock;
    ProcfsSource procfs(clock);
    Sampled s(procfs, "127.0.0.1", kSystemCounters);
    const std::int64_t procsBefore = procCount();
    ASSERT_EQ(s.collect(), kSuccess);
    const std::int64_t procsAfter = procCount();
    EXPECT_NEAR(s.value(0), uptimeSeconds(), 1);
    EXPECT_GE(s.value(1), std::min(procsBefore, procsAfter) - 5);
    EXPECT_LE(s.value(1), std::max(procsBefore, procsAfter) + 5);
    const double committed = static_cast<double>(meminfoKb("Committed_AS")) * 1024;
    EXPECT_NEAR(static_cast<double>(s.value(3)), committed, committed * 0.05 + 64e6);
    EXPECT_NEAR(s.value(4), swapPercent(), 1);
    const std::int64_t total = meminfoKb("MemTotal");
    EXPECT_NEAR(s.value(5), (total - meminfoKb("MemAvailable")) * 100 / total, 2);
}

TEST(ThisMachine, PcpAgreesWithProcfs) {
    PcpSource pcp;
    if (const Status s = pcp.connectMachine("127.0.0.1"); s != kSuccess) {
        GTEST_SKIP() << "no pmcd answers on 127.0.0.1 (status " << s
                     << "; scripts/services/pmcd.sh start)";
    }
    SystemClock clock;
    ProcfsSource procfs(clock);
    for (const char* object : {"Processor", "PhysicalDisk", "Network Interface", "Paging File"}) {
        EXPECT_EQ(instances(pcp, "127.0.0.1", object), instances(procfs, "127.0.0.1", object))
            << object;
    }
    // The machine runs the other tests meanwhile, so PCP's reading is held between two of
    // procfs's: what lived through both must be in PCP's, and PCP's counts must lie between
    // (or near) the two.
    const std::vector<std::string> before = instances(procfs, "127.0.0.1", "Process");
    const std::vector<std::string> viaPcpNames = instances(pcp, "127.0.0.1", "Process");
    const std::vector<std::string> after = instances(procfs, "127.0.0.1", "Process");
    const std::set<std::string> inPcp(viaPcpNames.begin(), viaPcpNames.end());
    const std::set<std::string> inAfter(after.begin(), after.end());
    std::size_t stable = 0;
    std::size_t shared = 0;
    for (const std::string& n : std::set<std::string>(before.begin(), before.end())) {
        if (inAfter.count(n) == 0) continue;
        ++stable;
        shared += inPcp.count(n);
    }
    EXPECT_GT(stable, 0u);
    EXPECT_GE(shared * 10, stable * 9) << shared << " of " << stable << " lasting names";

    Sampled viaPcp(pcp, "127.0.0.1", kSystemCounters);
    Sampled viaProcfs(procfs, "127.0.0.1", kSystemCounters);
    ASSERT_EQ(viaProcfs.collect(), kSuccess);
    std::vector<std::int64_t> low, high;
    for (std::size_t i = 0; i < kSystemCounters.size(); ++i) low.push_back(viaProcfs.value(i));
    ASSERT_EQ(viaPcp.collect(), kSuccess);
    ASSERT_EQ(viaProcfs.collect(), kSuccess);
    for (std::size_t i = 0; i < kSystemCounters.size(); ++i) {
        high.push_back(viaProcfs.value(i));
        if (high[i] < low[i]) std::swap(low[i], high[i]);
    }
    // Slack beyond the bracket, absolute and as a share of the value: uptime rounds; pmcd's
    // agent reads a moment apart; memory moves by whole allocations.
    const struct {
        std::size_t counter;
        double slack;
        double share;
    } cases[] = {{0, 2, 0}, {1, 5, 0}, {2, 25, 0}, {3, 64e6, 0.05}, {4, 1, 0}, {5, 2, 0}};
    for (const auto& c : cases) {
        const auto v = static_cast<double>(viaPcp.value(c.counter));
        const auto lo = static_cast<double>(low[c.counter]);
        const auto hi = static_cast<double>(high[c.counter]);
        EXPECT_GE(v, lo - c.slack - lo * c.share) << kSystemCounters[c.counter];
        EXPECT_LE(v, hi + c.slack + hi * c.share) << kSystemCounters[c.counter];
    }
}

}  // namespace
}  // namespace velkaro::perf
