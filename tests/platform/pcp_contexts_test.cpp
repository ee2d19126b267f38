// Several PCP host contexts used at once from several threads (one PcpSource a host, as a
// watcher of many hosts uses them): against this machine's pmcd and test hosts in network
// namespaces of their own (tests/integration/pcp_hosts.sh, hosts 61 to 70 belong to these
// tests). Also run under ThreadSanitizer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/perf/PcpSource.h"
#include "platform/time/ThreadStop.h"

namespace velkaro::perf {
namespace {

using std::chrono::steady_clock;

const std::string kScript = VELKARO_SOURCE_DIR "/tests/integration/pcp_hosts.sh";

bool hosts(const std::string& args) {
    return std::system((kScript + " " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// Test host number `n` for the length of one test.
class NamespaceHost {
public:
    explicit NamespaceHost(int n) : n_(n) { up_ = hosts("up " + std::to_string(n_)); }
    ~NamespaceHost() { hosts("down " + std::to_string(n_)); }
    NamespaceHost(const NamespaceHost&) = delete;
    NamespaceHost& operator=(const NamespaceHost&) = delete;

    [[nodiscard]] bool up() const { return up_; }
    [[nodiscard]] std::string address() const { return "10.77." + std::to_string(n_) + ".2"; }
    bool run(const std::string& what) { return hosts(what + " " + std::to_string(n_)); }

private:
    int n_;
    bool up_ = false;
};

bool canMakeHosts() {
    return ::geteuid() == 0 &&
           std::system("command -v ip >/dev/null && test -x /usr/lib/pcp/bin/pmcd") == 0;
}

// One host watched through a source of its own: a query of a few counters.
struct Watched {
    std::string machine;
    PcpSource source;
    QueryHandle query = 0;
    std::vector<CounterHandle> counters;

    explicit Watched(std::string m) : machine(std::move(m)) {}
    // Connects and adds the counters; false when the host cannot be reached.
    bool open() {
        if (source.connectMachine(machine) != kSuccess) return false;
        if (source.openQuery(query) != kSuccess) return false;
        for (const char* p : {"System\\System Up Time", "Processor(_Total)\\% Processor Time",
                              "Memory\\Committed Bytes", "Process(_Total)\\Thread Count"}) {
            CounterHandle c = 0;
            if (source.addCounter(query, "\\\\" + machine + "\\" + p, c) != kSuccess) return false;
            counters.push_back(c);
        }
        return true;
    }
    // One collection and the reading of every counter; the number of failed calls.
    int sample() {
        int failed = source.collectQueryData(query) != kSuccess;
        for (CounterHandle c : counters) {
            std::int64_t v = 0;
            failed += source.formattedLarge(c, v) != kSuccess;
        }
        return failed;
    }
};

// Runs `work(i)` for every index on a thread of its own, all at once.
template <class Work>
void onThreads(std::size_t n, Work work) {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < n; ++i) threads.emplace_back([&work, i] { work(i); });
}

TEST(PcpContexts, SeveralHostsSampledFromSeveralThreadsAtOnce) {
    // Two contexts of this machine's pmcd, and test hosts when they can be made.
    std::vector<std::string> machines{"127.0.0.1", "127.0.0.1"};
    std::vector<std::unique_ptr<NamespaceHost>> made;
    if (canMakeHosts()) {
        for (int n : {61, 62, 66}) {
            made.push_back(std::make_unique<NamespaceHost>(n));
            ASSERT_TRUE(made.back()->up()) << "could not make test host " << n;
            machines.push_back(made.back()->address());
        }
    }
    std::vector<std::unique_ptr<Watched>> watched;
    for (const std::string& m : machines) watched.push_back(std::make_unique<Watched>(m));
    if (watched.front()->source.connectMachine("127.0.0.1") != kSuccess) {
        GTEST_SKIP() << "no pmcd answers on 127.0.0.1 (scripts/services/pmcd.sh start)";
    }
    // Every source connects on a thread of its own at the same time.
    std::atomic<int> failures{0};
    onThreads(watched.size(), [&](std::size_t i) { failures += !watched[i]->open(); });
    ASSERT_EQ(failures.load(), 0);
    // Then each thread samples every host in turn, so that each context is also used from
    // several threads, and every host from several at once.
    onThreads(watched.size(), [&](std::size_t t) {
        for (std::size_t round = 0; round < 2 * watched.size(); ++round) {
            Watched& w = *watched[(t + round) % watched.size()];
            std::vector<std::string> names, counters;
            failures +=
                w.source.enumObjectItems(w.machine, "Processor", names, counters) != kSuccess;
            failures += names.empty();
            failures += w.sample();
        }
    });
    EXPECT_EQ(failures.load(), 0);
    for (auto& w : watched) {
        EXPECT_GE(w->source.fetches(), static_cast<long>(2 * watched.size())) << w->machine;
    }
}

TEST(PcpContexts, AFrozenHostDoesNotDelayAnotherHost) {
    if (!canMakeHosts()) GTEST_SKIP() << "network namespaces need root, ip and pcp";
    NamespaceHost frozen(63), healthy(64);
    ASSERT_TRUE(frozen.up() && healthy.up()) << "could not make the test hosts";
    Watched a(frozen.address()), b(healthy.address());
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(b.open());
    ASSERT_EQ(a.sample(), 0);

    ASSERT_TRUE(frozen.run("freeze"));
    std::atomic<bool> waiting{false}, returned{false};
    std::atomic<Status> frozenStatus{kSuccess};
    std::jthread stuck([&] {
        waiting = true;
        frozenStatus = a.source.collectQueryData(a.query);  // waits for the request time-out
        returned = true;
    });
    while (!waiting) std::this_thread::yield();
    // For a second and more of the frozen host's wait, the other host is sampled as often as
    // it answers; no collection of it waits for the frozen one.
    const auto start = steady_clock::now();
    auto slowest = steady_clock::duration::zero();
    int samples = 0;
    while (steady_clock::now() - start < std::chrono::milliseconds(1500)) {
        const auto before = steady_clock::now();
        ASSERT_EQ(b.sample(), 0);
        slowest = std::max(slowest, steady_clock::now() - before);
        ++samples;
    }
    EXPECT_FALSE(returned.load()) << "the frozen host's wait ended before the time-out";
    EXPECT_LT(slowest, std::chrono::milliseconds(500));
    EXPECT_GE(samples, 3);
    stuck.join();
    EXPECT_EQ(frozenStatus.load(), PDH_CSTATUS_NO_MACHINE);
    EXPECT_EQ(b.sample(), 0) << "still served after the other host was lost";
    frozen.run("thaw");
}

// A watcher asked to stop leaves a frozen host's wait at once, and its source can be
// destroyed while libpcp still waits on that host's call thread.
TEST(PcpContexts, AStopEndsTheWaitForAFrozenHostAtOnce) {
    if (!canMakeHosts()) GTEST_SKIP() << "network namespaces need root, ip and pcp";
    NamespaceHost frozen(65);
    ASSERT_TRUE(frozen.up()) << "could not make the test host";
    auto a = std::make_unique<Watched>(frozen.address());
    ASSERT_TRUE(a->open());
    ASSERT_TRUE(frozen.run("freeze"));
    std::atomic<bool> waiting{false};
    std::atomic<Status> status{kSuccess};
    std::jthread worker([&](std::stop_token stop) {
        const ThreadStopScope scope(stop);
        waiting = true;
        status = a->source.collectQueryData(a->query);
    });
    while (!waiting) std::this_thread::yield();
    const auto start = steady_clock::now();
    worker.request_stop();
    worker.join();
    a.reset();  // the call still inside libpcp keeps what it needs
    EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(status.load(), PDH_CSTATUS_NO_MACHINE);
    frozen.run("thaw");
}

}  // namespace
}  // namespace velkaro::perf
