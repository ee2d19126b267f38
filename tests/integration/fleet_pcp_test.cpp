// Fleet mode against ten real hosts: network namespaces 10.77.201.2 to .11, each with its
// own pmcd (tests/integration/pcp_hosts.sh), every host through a PCP source of its own. Only
// the network counters belong to a namespace (processor, memory, disks and processes are the
// whole kernel's), so the load that sets one host apart is network traffic inside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "base/AppSettings.h"
#include "fleet/FleetWatcher.h"
#include "hosts/HostListStore.h"
#include "monitor/MonitorState.h"
#include "notify/NoticeRunners.h"
#include "notify/NotificationDispatcher.h"
#include "platform/perf/PcpSource.h"
#include "platform/registry/RegistryStore.h"
#include "platform/time/SystemClock.h"
#include "records/EventLog.h"
#include "rules/RuleStore.h"
#include "support/BackgroundCli.h"
#include "support/BackgroundProcess.h"
#include "support/Drive.h"
#include "support/FakeResolver.h"
#include "support/RecordingView.h"
#include "support/Subprocess.h"
#include "support/TempDir.h"

namespace velkaro::fleet {
namespace {

using std::chrono::duration;
using std::chrono::steady_clock;
using namespace std::chrono_literals;

// Tests fleet mode from two sides: three tests drive a watcher built inside the fixture, and two
// start the command line with settings of its own. The hosts are made once and shared by all
// tests, so a test that freezes or stops one must bring it back before it ends. SetUp stores the
// address range and subscribes to the log and to the watcher before anything is started. Both
// callbacks note arrival times under one mutex, and the tests wait on those records and then check
// order, delay and gaps.
const std::string kScript = VELKARO_SOURCE_DIR "/tests/integration/pcp_hosts.sh";
const std::string kLoad = VELKARO_SOURCE_DIR "/tests/integration/net_load.py";
constexpr int kNet = 201;  // this file's own net; hosts 2 to 11 on it
constexpr int kFirst = 2;
constexpr int kLast = 11;

// The script's output is thrown away, so its exit status is the sole sign of failure: true means
// it ended with 0.
bool hosts(const std::string& args) {
    return std::system((kScript + " " + args + " >/dev/null 2>&1").c_str()) == 0;
}
std::string addressOf(int k) {
    return "10.77." + std::to_string(kNet) + "." + std::to_string(k);
}
// Builds the script's arguments for one host of this net: onHost("up", 5) gives "up-on 201 5".
std::string onHost(const std::string& what, int k) {
    return what + "-on " + std::to_string(kNet) + " " + std::to_string(k);
}

// One logged event with the moment its callback ran. The steady clock keeps measured delays right
// when the system time is changed.
struct Seen {
    steady_clock::time_point at;
    EventCategory category;
    std::string message;
};

class FleetPcpHosts : public testing::Test {
protected:
    // Runs once, before the first test. Without root or without pmcd it leaves made_ false: SetUp
    // then skips for the missing root, but fails for the missing pmcd.
    static void SetUpTestSuite() {
        if (::geteuid() != 0 || std::system("test -x /usr/lib/pcp/bin/pmcd") != 0) {
            return;
        }
        made_ = true;
        for (int k = kFirst; k <= kLast; ++k) {
            // The && stops calling the script after the first host that fails, so made_ is true
            // only when all ten came up.
            made_ = made_ && hosts(onHost("up", k));
        }
    }
    static void TearDownTestSuite() {
        // Takes all ten down even when set-up stopped halfway, and ignores the results, since some
        // may never have been up.
        for (int k = kFirst; k <= kLast; ++k) {
            hosts(onHost("down", k));
        }
    }

    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
        ASSERT_TRUE(made_) << "could not make the ten test hosts";
        settings_.statistics.queryInterval = 1;
        settings_.rules.rulesActive = 1;
        std::vector<HostEntry> entries(1);
        entries[0].text = addressOf(kFirst) + " - " + addressOf(kLast);
        hosts_.writeEntries(entries);
        // The lock is needed because events can arrive from other threads while the test thread
        // searches the list.
        observer_ = log_.subscribe([this](const LoggedEvent& e) {
            std::lock_guard lock(mutex_);
            events_.push_back({steady_clock::now(), e.category, e.message});
        });
        subscriber_ = fleet_.subscribe([this](const FleetHostSnapshot& h) {
            std::lock_guard lock(mutex_);
            auto& times = samples_[h.address];
            // Only a new sample adds a time: snapshots with the counters 1, 1, 2 add two times,
            // not three. The first valid snapshot is taken whatever its counter, because counts_
            // has nothing to compare it with yet.
            if (h.sampleValid && (times.empty() || h.samples != counts_[h.address])) {
                times.push_back(steady_clock::now());
                counts_[h.address] = h.samples;
            }
        });
    }
    void TearDown() override {
        // The callbacks use mutex_, events_ and samples_, which are declared after the log and the
        // watcher and so are destroyed before them. Both subscriptions must therefore end here and
        // not be left to the destructors. The log's goes last, so that lines logged while the
        // others stop are still recorded.
        fleet_.stop();
        fleet_.unsubscribe(subscriber_);
        dispatcher_.stopAll();
        log_.unsubscribe(observer_);
    }

    // A rule on every host: more than 1000 kB/s sent for more than 3 seconds.
    void storeSendRule() {
        RuleEntry r;
        r.Name = "Send";
        r.Host = addressOf(kFirst) + " - " + addressOf(kLast);
        r.ConditionNetwork = 1;
        r.ExceedValue = 3;
        r.LocalTriggers = 1;
        for (ResourceKind kind : kAllResources) {
            // A limit near the top of the 32-bit range keeps the other resources from firing, the
            // other network ones included.
            r.triggers[kind] = 4000000000u;
        }
        // Must follow the loop, which would otherwise overwrite it. Sent traffic is now the one
        // resource with a limit within reach.
        r.triggers[ResourceKind::NetworkTx] = 1000;
        rules_.writeRules({r});
    }

    std::size_t samplesOf(const std::string& address) {
        std::lock_guard lock(mutex_);
        // Looking up an unknown address adds an empty list to the map, so even this read changes
        // shared data and needs the lock.
        return samples_[address].size();
    }
    bool everyHostSampled(std::size_t n) {
        for (int k = kFirst; k <= kLast; ++k) {
            // samplesOf() takes the lock for each host in turn. Holding mutex_ around this loop
            // would lock it twice in one thread, which std::mutex does not allow.
            if (samplesOf(addressOf(k)) < n) return false;
        }
        return true;
    }
    // Gives the earliest recorded event of the category whose message contains `part`. It is
    // returned as a copy, because events_ may grow and move its elements once the lock is
    // released.
    std::optional<Seen> firstEvent(EventCategory category, const std::string& part) {
        std::lock_guard lock(mutex_);
        for (const Seen& e : events_) {
            if (e.category == category && e.message.find(part) != std::string::npos) return e;
        }
        return std::nullopt;
    }
    // Copies the times at or after `from`, so that the caller can work on them without the lock
    // while new samples arrive.
    std::vector<steady_clock::time_point> samplesSince(const std::string& address,
                                                       steady_clock::time_point from) {
        std::lock_guard lock(mutex_);
        std::vector<steady_clock::time_point> out;
        for (auto t : samples_[address]) {
            if (t >= from) out.push_back(t);
        }
        return out;
    }

    // Static because the suite's set-up runs before any fixture object exists.
    static inline bool made_ = false;
    // The order of these members matters: each is built from ones above it, and destruction runs
    // the other way, so the directory outlasts the stores that use it.
    test::TempDir dir_;
    RegistryStore registry_{dir_.path()};
    RuleStore rules_{registry_};
    HostListStore hosts_{registry_};
    AppSettings settings_;
    SystemClock clock_;
    EventLog log_{clock_, nullptr};
    MonitorState state_;
    net::FakeResolver resolver_;  // no names: each host is known by its address
    test::RecordingTray tray_;
    NoVisualNotifier visual_;
    NoAudioNotifier audio_;
    NotificationDispatcher dispatcher_{
        {state_, log_, visual_, audio_, [] { return NoticeSettings{}; }}};
    FleetWatcher fleet_{{clock_, settings_, hosts_, rules_, resolver_, log_, tray_, dispatcher_,
                         [](const std::string&) -> std::shared_ptr<perf::Source> {
                             // Each call makes a new source, so no two hosts share one.
                             return std::make_shared<perf::PcpSource>();
                         }}};
    // Guards events_, samples_ and counts_, which the callbacks write and the tests read.
    std::mutex mutex_;
    std::vector<Seen> events_;
    std::map<std::string, std::vector<steady_clock::time_point>> samples_;
    std::map<std::string, std::uint64_t> counts_;
    // Both ids are still 0 when SetUp skips or fails early; TearDown runs in that case too.
    int observer_ = 0;
    int subscriber_ = 0;
};

TEST_F(FleetPcpHosts, LoadOnOneHostFiresItsNetworkRuleWhileTheOtherNineStayQuiet) {
    storeSendRule();
    ASSERT_TRUE(fleet_.start());
    // Waiting for three samples from each host keeps the time spent connecting out of the delay
    // measured below.
    ASSERT_TRUE(test::waitLong([&] { return everyHostSampled(3); }));

    const int busy = 5;
    test::TempDir out;
    // The script runs inside the namespace vk201-5, so its traffic is counted for that host and
    // not for the other nine.
    test::BackgroundProcess load({"/usr/sbin/ip", "netns", "exec", "vk201-" + std::to_string(busy),
                                  "python3", kLoad, "10.77.201.1", "4000", "20"},
                                 {}, out.path(), "load");
    ASSERT_TRUE(test::waitUntil([&] { return load.out().find("sending") != std::string::npos; }));
    // The clock starts when the script reports that it is sending, so Python's start-up time is
    // not charged to the rule.
    const auto began = steady_clock::now();
    ASSERT_TRUE(test::waitLong(
        [&] { return firstEvent(EventCategory::Condition, addressOf(busy)).has_value(); }));
    const Seen fired = *firstEvent(EventCategory::Condition, addressOf(busy));
    const double after = duration<double>(fired.at - began).count();
    // ExceedValue (3 s) plus two intervals (1 s each).
    EXPECT_LE(after, 3.0 + 2 * 1.0) << fired.message;
    EXPECT_NE(fired.message.find("Network Send (kB/sec)"), std::string::npos) << fired.message;
    RecordProperty("SecondsFromLoadToCondition", std::to_string(after));
    load.stop(SIGTERM);

    for (int k = kFirst; k <= kLast; ++k) {
        if (k != busy) {
            // The closing bracket ties the match to the end of an address, so a shorter address
            // cannot match the beginning of a longer one.
            EXPECT_FALSE(firstEvent(EventCategory::Condition, addressOf(k) + ")").has_value())
                << addressOf(k);
        }
    }
    // The list starts at host 2, so host 5 is at index 5 - 2 = 3. at() throws if the list is too
    // short.
    EXPECT_EQ(fleet_.hosts().at(busy - kFirst).state, FleetHostState::Fired);
}

TEST_F(FleetPcpHosts, AFrozenHostLeavesTheOtherNineOnTheirBeat) {
    ASSERT_TRUE(fleet_.start());
    ASSERT_TRUE(test::waitLong([&] { return everyHostSampled(3); }));
    const int frozen = 7;
    ASSERT_TRUE(hosts(onHost("freeze", frozen)));
    // Taken after the freeze has succeeded, so that samples from before it do not count.
    const auto from = steady_clock::now();
    // Long enough for the frozen host's fetch to time out (5 s) and be tried again.
    const bool waited = test::waitLong([&] {
        for (int k = kFirst; k <= kLast; ++k) {
            // Eight samples at one a second take about eight seconds, which is longer than the 5 s
            // timeout.
            if (k != frozen && samplesSince(addressOf(k), from).size() < 8) return false;
        }
        return true;
    });
    // The thaw comes before the assertion, which would leave the test at once and hand a frozen
    // host to the tests after it.
    hosts(onHost("thaw", frozen));
    ASSERT_TRUE(waited);
    for (int k = kFirst; k <= kLast; ++k) {
        if (k == frozen) continue;
        std::vector<steady_clock::time_point> times = samplesSince(addressOf(k), from);
        // With the start put in front, the wait for the first sample counts as a gap too: eight
        // samples give eight gaps, not seven.
        times.insert(times.begin(), from);
        double longest = 0;
        for (std::size_t i = 1; i < times.size(); ++i) {
            longest = std::max(longest, duration<double>(times[i] - times[i - 1]).count());
        }
        // Each sample within one interval of its beat: no gap as long as two intervals.
        EXPECT_LT(longest, 2.0) << addressOf(k);
    }
}

TEST_F(FleetPcpHosts, AKilledHostIsLostAndComesBackWhenItsPmcdIsRestarted) {
    ASSERT_TRUE(fleet_.start());
    ASSERT_TRUE(test::waitLong([&] { return everyHostSampled(2); }));
    const int killed = 9;
    const std::string address = addressOf(killed);
    ASSERT_TRUE(hosts(onHost("stop", killed)));
    ASSERT_TRUE(test::waitLong(
        [&] { return firstEvent(EventCategory::Problem, "(" + address + ") lost").has_value(); }));
    EXPECT_EQ(fleet_.hosts().at(killed - kFirst).state, FleetHostState::Lost);

    // Brings the host back for the check below and also for the later tests, which share it.
    ASSERT_TRUE(hosts(onHost("up", killed)));
    ASSERT_TRUE(test::waitLong([&] {
        return firstEvent(EventCategory::Information, "Connected to " + address).has_value();
    }));
    // The record still holds the samples from before the loss, so only growth beyond this count
    // shows that the host is being sampled again.
    const std::size_t back = samplesOf(address);
    ASSERT_TRUE(test::waitLong([&] { return samplesOf(address) > back; }));
    EXPECT_NE(fleet_.hosts().at(killed - kFirst).state, FleetHostState::Lost);
}

// The headless form: JSON lines, one per host and sample, and the summary on SIGINT.
TEST_F(FleetPcpHosts, WatchFleetPrintsEachHostsSamplesAsJsonAndASummaryOnStop) {
    test::TempDir config;
    test::TempDir scratch;
    // Writes one setting through the command line, into the directory that the watching process
    // reads later. ASSERT_EQ needs a function returning nothing, and its failure leaves only this
    // lambda.
    const auto set = [&](const std::string& key, const std::string& name, const std::string& kind,
                         const std::string& value) {
        const auto r = test::runCli(
            {"--config-dir", config.path().string(), "settings", "set", key, name, kind, value});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    };
    set("Settings\\Hosts\\List", "Host0", "string", addressOf(kFirst) + " - " + addressOf(kLast));
    set("Settings\\Hosts\\List", "Host1", "string", "");
    // The child gets a runtime directory of its own in place of the one belonging to the session
    // that runs the tests.
    const std::filesystem::path runtime = scratch.path() / "runtime";
    std::filesystem::create_directories(runtime);
    test::BackgroundCli watch(
        {"--config-dir", config.path().string(), "watch", "--fleet", "--format", "json"},
        {"XDG_RUNTIME_DIR=" + runtime.string()}, scratch.path());
    // Counts the samples per address, reading the whole output afresh on each call. The last line
    // may be half written at that moment: parse() is told not to throw, gives a value that is no
    // object, and the line is passed over until it is complete.
    const auto linesPerHost = [&] {
        std::map<std::string, int> count;
        std::istringstream in(watch.out());
        for (std::string line; std::getline(in, line);) {
            const auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.contains("IP") && j.contains("CPULOAD")) {
                ++count[j["IP"].get<std::string>()];
            }
        }
        return count;
    };
    ASSERT_TRUE(test::waitLong([&] {
        const auto count = linesPerHost();
        // A host without samples has no entry in the map, so the size has to be checked as well;
        // all_of alone would accept an empty map.
        return count.size() == 10 &&
               std::all_of(count.begin(), count.end(), [](const auto& c) { return c.second >= 3; });
    })) << watch.out()
        << watch.err();
    // An interrupt is the normal way to end the command, so it must exit with 0.
    EXPECT_EQ(watch.stop(SIGINT), 0);
    std::istringstream in(watch.out());
    std::string last;
    for (std::string line; std::getline(in, line);) {
        // Keeps the last line that is not empty, since the summary follows the samples.
        if (!line.empty()) last = line;
    }
    const auto summary = nlohmann::json::parse(last, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << last;
    EXPECT_EQ(summary["summary"]["hostsWatched"], 10);
    // Ten hosts with at least three samples each were already seen before the stop, which makes 30
    // the least possible total.
    EXPECT_GE(summary["summary"]["samples"].get<int>(), 30);
    // Holds only if the hosts frozen or stopped by earlier tests are running again.
    EXPECT_EQ(summary["summary"]["lostHosts"], 0);
}

// FleetActive 1 starts fleet mode with the engine: while `watch` shows one host, a rule fires
// for another host of the list.
TEST_F(FleetPcpHosts, WithFleetActiveARuleFiresForAHostThatIsNotOnScreen) {
    test::TempDir config;
    test::TempDir scratch;
    const auto set = [&](const std::string& key, const std::string& name, const std::string& kind,
                         const std::string& value) {
        const auto r = test::runCli(
            {"--config-dir", config.path().string(), "settings", "set", key, name, kind, value});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    };
    // Host 3 lies in the fleet's range but is not the one given to `watch` below, so only fleet
    // mode can bring its event.
    const std::string other = addressOf(kFirst + 1);
    set("Settings\\Hosts", "FleetActive", "dword", "1");
    set("Settings\\Hosts\\List", "Host0", "string", addressOf(kFirst) + " - " + addressOf(kLast));
    set("Settings\\Hosts\\List", "Host1", "string", "");
    // More than one process on the other host, for more than a second: always so.
    set("Settings\\Rules", "RulesActive", "dword", "1");
    set("Settings\\Rules\\List", "Rule0", "string", other);
    set("Settings\\Rules\\List", "Rule1", "string", "");
    set("Settings\\Rules\\Rule0", "Host", "string", other);
    set("Settings\\Rules\\Rule0", "ConditionCpu", "dword", "1");
    set("Settings\\Rules\\Rule0", "ExceedValue", "dword", "1");
    set("Settings\\Rules\\Rule0", "LocalTriggers", "dword", "1");
    set("Settings\\Rules\\Rule0", "CpuLoadTrig", "dword", "4000000000");
    set("Settings\\Rules\\Rule0", "CpuProcessTrig", "dword", "1");
    set("Settings\\Rules\\Rule0", "CpuThreadTrig", "dword", "4000000000");
    const std::filesystem::path runtime = scratch.path() / "runtime";
    std::filesystem::create_directories(runtime);
    // There is no --fleet here: the stored FleetActive setting alone has to turn fleet mode on.
    test::BackgroundCli watch({"--config-dir", config.path().string(), "watch", addressOf(kFirst)},
                              {"XDG_RUNTIME_DIR=" + runtime.string()}, scratch.path());
    const std::string fired = "on " + other + " (" + other + ")";
    ASSERT_TRUE(test::waitLong([&] { return watch.out().find(fired) != std::string::npos; }))
        << watch.out() << watch.err();
    EXPECT_EQ(watch.stop(SIGINT), 0);
    const std::string out = watch.out();
    // Addresses 2 to 11 make 11 - 2 + 1 = 10 hosts, from the one range entry in the list.
    EXPECT_NE(out.find("Fleet mode activated (10 hosts)"), std::string::npos);
    // The main window's host was sampled all along.
    EXPECT_NE(out.find(addressOf(kFirst) + " (" + addressOf(kFirst) + ")  cpu"), std::string::npos)
        << out;
}

}  // namespace
}  // namespace velkaro::fleet
