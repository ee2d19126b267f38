/*
 * Drives a MonitorEngine through connecting, sampling, losing and replacing hosts, without a real
 * network or real waiting. The scripted source supplies counters and records the calls made to it,
 * the fake clock moves when a test drives it, and the recording view, prompt and tray keep what a
 * user would have seen. A test scripts its hosts and settings first, then connects, drives the
 * clock until enough samples have come, and compares. How many collections had been made at each
 * sample shows whether cycles share them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stop_token>
#include <thread>

#include "base/AppSettings.h"
#include "base/RegistryKey.h"
#include "monitor/Culprits.h"
#include "monitor/MonitorEngine.h"
#include "platform/registry/RegistryStore.h"
#include "records/EventLog.h"
#include "support/Drive.h"
#include "support/FakeClock.h"
#include "support/FakeResolver.h"
#include "support/RecordingPrompt.h"
#include "support/RecordingView.h"
#include "support/ScriptedSource.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using std::chrono::milliseconds;

constexpr const char* kAddress = "10.0.0.7";

// One engine on scripted hosts, a fake clock and a real event log and settings file.
class MonitorEngineTest : public ::testing::Test {
protected:
    MonitorEngineTest() {
        resolver_.add("web1", kAddress);
        resolver_.add("db1", "10.0.0.8");
        settings_.statistics.queryInterval = 1;
        log_.configure({1, 15, (dir_ / "events.log").string()});
        log_.subscribe([this](const LoggedEvent& e) {
            std::lock_guard lock(eventsMutex_);
            events_.push_back(EventLog::lineFor(e).substr(24));
        });
    }
    // Stops the engine while the whole fixture is still alive, since the engine's threads use the
    // view, clock and log.
    ~MonitorEngineTest() override { engine_.stop(); }

    std::vector<std::string> events() {
        std::lock_guard lock(eventsMutex_);
        return events_;
    }
    bool hasEvent(const std::string& line) {
        const auto all = events();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    // Connects and drives the clock until the window has handled the connection result
    // (the only message the engine posts).
    void connect(const std::string& host) {
        // Returns once posted work has run, which happens for a failed connection as well as for a
        // good one. Callers must check connectState themselves.
        engine_.startConnection(host);
        int ran = 0;
        ASSERT_TRUE(test::driveUntil(clock_, [&] {
            ran += view_.runPosted();
            return ran > 0;
        }));
    }
    // `count` is the total since the fixture was made, not a number of further samples. A test
    // that wants new ones adds to the count it has already seen.
    bool driveSamples(std::size_t count) {
        return test::driveUntil(clock_, [&] { return view_.sampleCount() >= count; });
    }

    // engine_ must stay last: it is given references to the members above it, so it has to be
    // built after them and destroyed before them. In the same way store_ needs dir_, and log_
    // needs clock_ and prompt_.
    test::TempDir dir_;
    FakeClock clock_;
    perf::ScriptedSource source_;
    net::FakeResolver resolver_;
    test::RecordingPrompt prompt_;
    test::RecordingTray tray_;
    test::RecordingView view_;
    AppSettings settings_;
    RegistryStore store_{dir_.path()};
    MonitorState state_;
    EventLog log_{clock_, &prompt_};
    std::mutex eventsMutex_;
    std::vector<std::string> events_;
    MonitorEngine engine_{MonitorEngine::Deps{source_, resolver_, clock_, log_, prompt_, tray_,
                                              settings_, store_, &source_, state_, view_}};
};

TEST_F(MonitorEngineTest, AConnectedHostShowsItsValuesAndIsAnnounced) {
    source_.host(kAddress).standard();
    connect("web1");
    EXPECT_EQ(state_.connectState.load(), ConnectState::Ready);
    EXPECT_EQ(state_.hostName(), "web1");
    EXPECT_EQ(state_.hostAddress(), kAddress);
    EXPECT_TRUE(hasEvent("I : Connected to web1 (10.0.0.7)"));
    EXPECT_EQ(view_.remembered(), std::vector<std::string>{"web1"});
    EXPECT_EQ(view_.statuses().back(), "Connected to 10.0.0.7...");
    EXPECT_EQ(state_.hostChanged.load(), 1);
    const auto statuses = view_.statuses();
    EXPECT_EQ(statuses.front(), "Looking up computer...");
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Connecting to 10.0.0.7..."),
              statuses.end());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Querying 10.0.0.7..."), statuses.end());
    // The first sample is already there when the connection result has been handled, so no further
    // driving is needed.
    ASSERT_GE(view_.sampleCount(), 1U);
    EXPECT_EQ(tray_.tooltip(), view_.samples().back().uptime);
}

TEST_F(MonitorEngineTest, ProcessorAndDiskBoxesShowOnlyAllForASingleInstance) {
    source_.host(kAddress)
        .standard()
        .object("Processor", {"0", "_Total"})
        .object("PhysicalDisk", {"0 vda", "_Total"});
    source_.host("10.0.0.8").standard().object("Processor", {"0", "1", "_Total"});
    connect("web1");
    // One instance besides _Total would show the same values as the total, so the box keeps just
    // "All" at position 0. With two processors all three items appear, and "All" is selected at
    // position 2.
    EXPECT_EQ(engine_.boxContents(InstanceBox::Processor), (BoxContents{{"All"}, 0}));
    EXPECT_EQ(engine_.boxContents(InstanceBox::Disk), (BoxContents{{"All"}, 0}));
    connect("db1");
    EXPECT_EQ(engine_.boxContents(InstanceBox::Processor), (BoxContents{{"0", "1", "All"}, 2}));
}

TEST_F(MonitorEngineTest, InstancesChosenByNameAreWatchedFromTheFirstSample) {
    source_.host(kAddress)
        .standard()
        .counter("Processor", "1", "% Processor Time", {77})
        .counter("Network Interface", "lo (Loopback)", "Bytes Received/sec", {204800});
    source_.host("10.0.0.8").standard();
    // The loopback, which the network box leaves out, is chosen all the same; case ignored.
    engine_.setChosenInstances({"1", "", "LO (loopback)"});
    connect("web1");
    ASSERT_GE(view_.sampleCount(), 1U);
    EXPECT_EQ(view_.samples().front().cpuLoad, "77");
    // 204800 bytes a second divided by 1024.
    EXPECT_EQ(view_.samples().front().netReceive, "200");
    EXPECT_EQ(engine_.boxContents(InstanceBox::Processor), (BoxContents{{"0", "1", "All"}, 1}));
    EXPECT_TRUE(engine_.unmatchedChoices().empty());
    EXPECT_EQ(engine_.choosableInstances(InstanceBox::Network),
              (std::vector<std::string>{"eth0", "lo (Loopback)"}));

    // Names a host lacks leave its counters as they would be.
    engine_.setChosenInstances({"7", "9 sdz", ""});
    connect("db1");
    // Processor "7" and disk "9 sdz" do not exist on db1. The empty network name was no choice, so
    // it is not reported as unmatched.
    EXPECT_EQ(engine_.unmatchedChoices(),
              (std::vector<InstanceBox>{InstanceBox::Processor, InstanceBox::Disk}));
    EXPECT_EQ(view_.samples().back().cpuLoad, "12") << "all processors";
}

TEST_F(MonitorEngineTest, AHostWithoutNetworkObjectGivesZeroNetworkValues) {
    source_.host(kAddress).standard();
    // A host declared without the Network Interface object.
    source_.host("10.0.0.8")
        .object("Processor", {"0", "_Total"})
        .counter("Processor", "_Total", "% Processor Time", {5})
        .counter("System", "", "System Up Time", {100})
        .counter("System", "", "Processes", {10})
        .counter("Process", "_Total", "Thread Count", {20});
    connect("db1");
    ASSERT_EQ(state_.connectState.load(), ConnectState::Ready);
    EXPECT_FALSE(engine_.hasNetwork());
    const SamplePresentation p = view_.samples().back();
    EXPECT_FALSE(p.hasNetwork);
    // The presentation has an empty text, so the window shows nothing, while the numbers in the
    // state are 0 rather than left over from an earlier host.
    EXPECT_EQ(p.netReceive, "");
    EXPECT_EQ(state_.current().netReceive, 0);
    EXPECT_EQ(state_.current().netSend, 0);
    EXPECT_EQ(state_.current().cpuLoad, 5);
}

TEST_F(MonitorEngineTest, IoItemsLeaveTheTop10BoxAndComeBackWithAHostThatHasThem) {
    // Just one of the IO counters is missing, yet all three IO items must go from the box.
    source_.host(kAddress).standard().missingCounter("Process", "IO Read Bytes/sec");
    source_.host("10.0.0.8").standard();
    connect("web1");
    auto items = engine_.top10Contents().items;
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](const std::string& s) { return s.rfind("IO ", 0) == 0; }),
              0);
    connect("db1");
    items = engine_.top10Contents().items;
    EXPECT_EQ(items,
              (std::vector<std::string>{"CPU (%)", "IO Read (kB/sec)", "IO Total (kB/sec)",
                                        "IO Write (kB/sec)", "Memory (kB)", "Memory Peak (kB)",
                                        "Page Faults/sec", "Pagefile (kB)", "Threads"}));
}

// The Top 10 comes from one counter a process, or from one counter for every process where
// the host takes that; the rows must not depend on which.
class Top10EitherWay : public MonitorEngineTest, public ::testing::WithParamInterface<bool> {
protected:
    // Both runs script the same host; the parameter decides whether it accepts one counter for
    // every process. Counters added to the returned host apply to either run.
    perf::ScriptedHost& host() {
        perf::ScriptedHost& h = source_.host(kAddress);
        if (GetParam()) h.collectsEveryProcess();
        return h;
    }
    // Matches the operation exactly but the argument by any part of it, so "Process(a)" finds that
    // process's counters whatever the host prefix or counter name.
    std::ptrdiff_t calls(const std::string& operation, const std::string& part) {
        const auto all = source_.calls();
        return std::count_if(all.begin(), all.end(), [&](const auto& c) {
            return c.operation == operation && c.argument.find(part) != std::string::npos;
        });
    }
};
INSTANTIATE_TEST_SUITE_P(OneAProcessOrOneForAll, Top10EitherWay, ::testing::Bool());

TEST_P(Top10EitherWay, SortedDescendingWithoutTotalAndIdle) {
    settings_.statistics.top10Active = 1;
    host()
        .standard()
        .object("Process", {"_Total", "Idle", "a", "b", "c", "d"})
        .counter("Process", "a", "% Processor Time", {5})
        .counter("Process", "b", "% Processor Time", {9})
        .counter("Process", "c", "% Processor Time", {5})
        .counter("Process", "d", "% Processor Time", {1});
    connect("web1");
    const SamplePresentation p = view_.samples().back();
    ASSERT_TRUE(p.withTop10);
    // _Total and Idle are left out. a and c tie at 5, and c, the later one in the host's order, is
    // listed first.
    EXPECT_EQ(p.top10Values, (std::vector<std::string>{"9", "5", "5", "1"}));
    EXPECT_EQ(p.top10Names, (std::vector<std::string>{"b", "c", "a", "d"}));
}

// Only ten rows are shown: they are the ten heaviest, whatever the host's order, and the
// lightest are the ones left out.
TEST_P(Top10EitherWay, ShowsTheTenHeaviestOfMoreProcesses) {
    settings_.statistics.top10Active = 1;
    std::vector<std::string> names{"_Total"};
    for (int i = 1; i <= 12; ++i) names.push_back("p" + std::to_string(i));
    host().standard().object("Process", names);
    // p1 and p2 come first in the host's order but weigh least.
    for (int i = 1; i <= 12; ++i) {
        // The loads are 1 and 2 for p1 and p2, then 30 for p3 up to 120 for p12. Taking the first
        // ten in the host's order would keep the two lightest and lose p11 and p12.
        source_.host(kAddress).counter("Process", "p" + std::to_string(i), "% Processor Time",
                                       {i <= 2 ? i : 10 * i});
    }
    connect("web1");
    const SamplePresentation p = view_.samples().back();
    ASSERT_TRUE(p.withTop10);
    EXPECT_EQ(p.top10Values, (std::vector<std::string>{"120", "110", "100", "90", "80", "70", "60",
                                                       "50", "40", "30"}));
    EXPECT_EQ(p.top10Names.front(), "p12");
    EXPECT_EQ(p.top10Names.back(), "p3");
}

TEST_P(Top10EitherWay, BackToBackCyclesShareACollectionAndKeepTheTop10Counters) {
    settings_.statistics.top10Active = 1;
    host()
        .standard()
        .object("Process", {"_Total", "a", "b"})
        .counter("Process", "*", "% Processor Time", {3});
    std::vector<int> collected;
    // Notes the host's collection count at each presentation. The first sample needs two
    // collections; each later one starts from the collection that ended the sample before it,
    // which gives 2, 3, 4, 5.
    view_.onPresent = [&](std::size_t) { collected.push_back(source_.collections(kAddress)); };
    connect("web1");
    ASSERT_TRUE(driveSamples(4));
    // The callback writes to the local vector from the engine's side, so the engine is stopped
    // before the vector is read.
    engine_.stop();
    // Each cycle after the first adds one collection.
    EXPECT_EQ(std::vector<int>(collected.begin(), collected.begin() + 4),
              (std::vector<int>{2, 3, 4, 5}));
    if (GetParam()) {
        // One counter, added once, and no listing after the connection's look at the
        // Process counters: each collection finds the processes.
        EXPECT_LE(calls("enumObjectItems", "Process"), 1);
        EXPECT_EQ(calls("addCounter", "Process(*)"), 1);
        EXPECT_EQ(calls("addCounter", "Process(a)"), 0);
    } else {
        // The processes are listed every cycle, but each gets its counter once.
        EXPECT_GE(calls("enumObjectItems", "Process"), 4);
        EXPECT_EQ(calls("addCounter", "Process(a)"), 1);
        EXPECT_EQ(calls("addCounter", "Process(b)"), 1);
    }
    EXPECT_EQ(view_.samples()[3].top10Values, (std::vector<std::string>{"3", "3"}));
}

// Culprits are added by process name, so a cycle that reads them lists the processes and
// gives each its counter even where one counter could read them all.
TEST_P(Top10EitherWay, CulpritsKeepACounterAProcess) {
    settings_.statistics.top10Active = 1;
    settings_.rules.rulesActive = 1;
    // Culprits are read because rules are active and a metric is wanted. That second need rules
    // out the counter for every process, even on the host that would accept it.
    state_.culpritMetricsWanted = bitOf(CulpritMetric::WorkingSet);
    host()
        .standard()
        .object("Process", {"_Total", "a", "b"})
        .counter("Process", "*", "% Processor Time", {4})
        .counter("Process", "*", "Working Set", {2048});
    connect("web1");
    ASSERT_TRUE(driveSamples(1));
    EXPECT_GE(calls("addCounter", "Process(a)\\% Processor Time"), 1);
    EXPECT_GE(calls("addCounter", "Process(a)\\Working Set"), 1);
    EXPECT_EQ(calls("addCounter", "Process(*)"), 0);
    EXPECT_EQ(view_.samples().back().top10Values, (std::vector<std::string>{"4", "4"}));
}

// The command line's top shows the Top 10 alone: the host is neither asked for its disks and
// interfaces nor read for memory, paging, disks or network, yet a sample still needs the
// processor load.
TEST_F(MonitorEngineTest, ATop10OnlyConnectionAddsNothingButTheTop10AndWhatASampleNeeds) {
    settings_.statistics.top10Active = 1;
    source_.host(kAddress)
        .standard()
        .object("Process", {"_Total", "a", "b"})
        .counter("Process", "a", "% Processor Time", {7})
        .counter("Process", "b", "% Processor Time", {2});
    // Set before connecting, because the connection itself decides which objects are listed and
    // which counters are added.
    engine_.setTop10Only(true);
    connect("web1");
    ASSERT_TRUE(driveSamples(1));
    EXPECT_EQ(view_.samples().back().top10Values, (std::vector<std::string>{"7", "2"}));
    std::vector<std::string> added, listed;
    for (const auto& c : source_.calls()) {
        if (c.operation == "addCounter") added.push_back(c.argument);
        if (c.operation == "enumObjectItems") listed.push_back(c.argument);
    }
    // The whole list is compared, order included, so any additional counter fails the test. This
    // host was not told to accept one counter for every process, so a and b get one each.
    EXPECT_EQ(added, (std::vector<std::string>{"\\\\10.0.0.7\\System\\System Up Time",
                                               "\\\\10.0.0.7\\Processor(_Total)\\% Processor Time",
                                               "\\\\10.0.0.7\\Process(_Total)\\IO Read Bytes/sec",
                                               "\\\\10.0.0.7\\Process(a)\\% Processor Time",
                                               "\\\\10.0.0.7\\Process(b)\\% Processor Time"}));
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(),
                            [](const std::string& a) {
                                return a.find("PhysicalDisk") != std::string::npos ||
                                       a.find("Network Interface") != std::string::npos;
                            }),
              0);
    // False although a standard host has an interface: the interfaces were not asked for.
    EXPECT_FALSE(engine_.hasNetwork());
}

TEST_F(MonitorEngineTest, ALongPresentationOrAnInstanceChangeTakesAFreshFirstCollection) {
    settings_.statistics.queryInterval = 2;
    source_.host(kAddress).standard();
    std::vector<int> collected;
    view_.onPresent = [&](std::size_t n) {
        collected.push_back(source_.collections(kAddress));
        // 1.5 × QueryInterval is 3 s: sample 2's collection is still taken up after 3 s, sample
        // 3's is not after 3.1 s; after sample 4 another processor is chosen.
        if (n == 2) clock_.advance(milliseconds(3000));
        if (n == 3) clock_.advance(milliseconds(3100));
        if (n == 4) engine_.selectInstance(InstanceBox::Processor, 1);
    };
    connect("web1");
    ASSERT_TRUE(driveSamples(6));
    engine_.stop();
    // Sample 1 takes two collections, and samples 2 and 3 add one each, since 3 s is still within
    // the limit. The 3.1 s after sample 3 is too long, so sample 4 takes two and reaches 6. The
    // new processor choice makes sample 5 take two again, reaching 8, and sample 6 goes back to
    // one.
    EXPECT_EQ(std::vector<int>(collected.begin(), collected.begin() + 6),
              (std::vector<int>{2, 3, 4, 6, 8, 9}));
}

TEST_F(MonitorEngineTest, NoTop10WhileHiddenInTheTrayWithTop10MinDis) {
    settings_.statistics.top10Active = 1;
    settings_.statistics.top10MinDis = 1;
    // Set before connecting, so that the first cycle already finds the window hidden.
    view_.iconized_ = true;
    source_.host(kAddress).standard();
    connect("web1");
    EXPECT_FALSE(view_.samples().back().withTop10);
    const auto calls = source_.calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const auto& c) { return c.operation == "enumObjects"; }),
              0);
    view_.iconized_ = false;
    // The cycle under way decided before the window came back; the next one has a Top 10.
    const std::size_t seen = view_.sampleCount();
    ASSERT_TRUE(driveSamples(seen + 2));
    EXPECT_TRUE(view_.samples().back().withTop10);
}

TEST_F(MonitorEngineTest, AveragesOfDiskRatesAndBusyShareOneLabel) {
    settings_.statistics.averageActive = 1;
    source_.host(kAddress)
        .standard()
        .counter("PhysicalDisk", "_Total", "Disk Read Bytes/sec", {0, 10 * 1024, 20 * 1024})
        .counter("PhysicalDisk", "_Total", "% Disk Read Time", {0, 4, 6});
    connect("web1");
    ASSERT_TRUE(driveSamples(2));
    // A sample reads after its second collection, and the next starts from it: (10, 4) after
    // collection 2, then (20, 6) after collection 3.
    EXPECT_EQ(view_.samples()[1].diskRead, "15 (5%)");
}

TEST_F(MonitorEngineTest, ALostHostIsLoggedReportedAndClearsTheWindow) {
    // Sample 1 uses collections 1 and 2 and sample 2 uses the third, so the connection succeeds
    // and is lost at the fourth.
    source_.host(kAddress).standard().failCollectFrom(4);
    connect("web1");
    ASSERT_EQ(state_.connectState.load(), ConnectState::Ready);
    ASSERT_TRUE(test::driveUntil(clock_, [&] { return engine_.liveThreads() == 0; }));
    EXPECT_TRUE(hasEvent("P : Connection to host web1 (10.0.0.7) lost (PdhCollectQueryData)"));
    ASSERT_FALSE(prompt_.shown().empty());
    EXPECT_EQ(prompt_.shown().back().rfind("Connection to host was lost (PdhCollectQueryData, ", 0),
              0U);
    EXPECT_EQ(view_.statuses().back(), "Not connected...");
    EXPECT_EQ(state_.hostName(), "");
    // A lost host leaves the state Ready, unlike a failed connection, so a round-robin request can
    // still start the next one.
    EXPECT_EQ(state_.connectState.load(), ConnectState::Ready);
    EXPECT_EQ(state_.sampleValid.load(), 1);  // a loss leaves it as it was
    EXPECT_EQ(tray_.tooltip(), "Velkaro");
}

TEST_F(MonitorEngineTest, WhileTheHostListRunsProblemsGoOnlyToTheBalloon) {
    // With the host list running, a message box would hold up the rotation until someone answered
    // it. The problem is still logged.
    settings_.hosts.hostListActive = 1;
    settings_.general.balloonTipsActive = 1;
    connect("nosuchhost");
    EXPECT_TRUE(hasEvent("P : Unable to resolve nosuchhost"));
    EXPECT_TRUE(prompt_.shown().empty());
    EXPECT_EQ(tray_.balloons(), std::vector<std::string>{"Could not resolve nosuchhost"});
    EXPECT_EQ(state_.connectState.load(), ConnectState::Failed);
    EXPECT_EQ(view_.statuses().back(), "Not connected...");
    EXPECT_TRUE(view_.connectEnabled());
}

TEST_F(MonitorEngineTest, ConnectionFailuresUseTheirOwnEventsAndMessages) {
    source_.host(kAddress).failConnect();
    connect("web1");
    EXPECT_TRUE(hasEvent("P : Error connecting to web1 (10.0.0.7)"));
    EXPECT_EQ(prompt_.shown().back(),
              "Unable to connect to web1.\n\nSee the section 'Connection Problems' in the "
              "Documentation for more information.");
    // db1 accepts the connection and fails afterwards, when its uptime counter is added. That
    // gives the event about querying, not the one about connecting.
    source_.host("10.0.0.8").standard().missingCounter("System", "System Up Time");
    connect("db1");
    EXPECT_TRUE(hasEvent("P : Unable to query db1 (10.0.0.8) (PdhAddCounter)"));
    // The text is compared up to the minus sign, so the error code has to be negative but its
    // value is left open.
    EXPECT_EQ(prompt_.shown().back().rfind("Connection to host was lost (PdhAddCounter, -", 0), 0U);
}

TEST_F(MonitorEngineTest, ATypedAddressIsNamedByTheResolver) {
    source_.host(kAddress).standard();
    // Here the lookup runs from address to name, and the name found replaces the address in the
    // host field too.
    connect(kAddress);
    EXPECT_EQ(state_.hostName(), "web1");
    EXPECT_EQ(view_.hostText(), "web1");
    EXPECT_EQ(view_.statuses().back(), "Connected to 10.0.0.7...");
}

TEST_F(MonitorEngineTest, HostsWithoutSystemProcessesCountObjectsPlusOne) {
    source_.host(kAddress)
        .standard()
        .missingCounter("System", "Processes")
        .counter("Objects", "", "Processes", {57});
    connect("web1");
    // The 57 from the Objects counter plus one.
    EXPECT_EQ(state_.current().processes, 58);
}

// A one-off command monitors on its own thread: the clock is moved from another one, the
// window's posted work runs in `enough`, and the run ends after the cycle that was enough, at
// a stop, or with the connection.
class MonitoredHere : public MonitorEngineTest {
protected:
    // Blocks until the run ends, so the clock needs a second thread. The driver waits at most 20
    // ms for someone to be waiting on the clock, then moves it 500 ms; the short limit lets it
    // notice its own stop. The jthread's destructor stops and joins it after the result has been
    // worked out.
    bool monitorHere(const std::string& host, std::stop_token stop,
                     const std::function<bool()>& enough) {
        std::jthread driver([this](std::stop_token done) {
            while (!done.stop_requested()) {
                if (clock_.waitForParked(1, milliseconds(20))) clock_.advance(milliseconds(500));
            }
        });
        return engine_.monitorHere(host, stop, [&] {
            // The window's work runs before the question is put, so `enough` sees the connection
            // result already handled.
            view_.runPosted();
            return enough();
        });
    }
};

TEST_F(MonitoredHere, EndsAfterTheCycleThatWasEnoughWithoutAThreadOfItsOwn) {
    source_.host(kAddress).standard();
    ASSERT_TRUE(monitorHere("web1", {}, [&] { return view_.sampleCount() >= 2; }));
    // Exactly two: the run must not begin another sample once `enough` has said yes.
    EXPECT_EQ(view_.sampleCount(), 2U);
    EXPECT_EQ(engine_.liveThreads(), 0U);
    EXPECT_EQ(state_.connectState.load(), ConnectState::Ready);
    EXPECT_TRUE(hasEvent("I : Connected to web1 (10.0.0.7)"));
    EXPECT_EQ(view_.statuses().back(), "Connected to 10.0.0.7...");
}

TEST_F(MonitoredHere, EndsAtAStopOrWhenTheConnectionFailsOrIsLost) {
    // The first run stops after two samples, which take three collections, and so before the sixth
    // fails. The second run has neither a stop nor an `enough` that says yes, so it goes on until
    // the host is lost.
    source_.host(kAddress).standard().failCollectFrom(6);
    std::stop_source stop;
    ASSERT_TRUE(monitorHere("web1", stop.get_token(), [&] {
        if (view_.sampleCount() >= 2) stop.request_stop();
        return false;
    }));
    EXPECT_EQ(view_.sampleCount(), 2U);

    const auto never = [] { return false; };
    ASSERT_TRUE(monitorHere("web1", {}, never));
    EXPECT_TRUE(hasEvent("P : Connection to host web1 (10.0.0.7) lost (PdhCollectQueryData)"));

    ASSERT_TRUE(monitorHere("nosuchhost", {}, never));
    EXPECT_EQ(state_.connectState.load(), ConnectState::Failed);
    EXPECT_TRUE(hasEvent("P : Unable to resolve nosuchhost"));

    // The result tells whether a run took place, not how it ended: a stop, a loss and an unknown
    // name all gave true above. An empty name gives false, and so does any name once the engine
    // has been stopped.
    EXPECT_FALSE(monitorHere("", {}, never));
    engine_.stop();
    EXPECT_FALSE(monitorHere("web1", {}, never));
}

TEST_F(MonitorEngineTest, ANewerConnectionTakesOverWithin100ms) {
    // Long enough that the old loop's wait cannot run out by itself during the test.
    settings_.statistics.queryInterval = 15;
    source_.host(kAddress).standard();
    source_.host("10.0.0.8").standard();
    connect("web1");
    // The first host is now waiting between its two collections.
    ASSERT_TRUE(clock_.waitForParked(1));
    const auto before = clock_.steadyNow();
    engine_.startConnection("db1");
    // The stop request ends the old loop's wait at once, without any time passing.
    ASSERT_TRUE(test::waitUntil([&] { return engine_.liveThreads() == 1; }));
    // The fake clock has not moved, so the old loop was woken by the request and not by time.
    EXPECT_EQ(clock_.steadyNow(), before);
    // The new thread checks every 100 ms for the old loop's end, then takes over.
    ASSERT_TRUE(test::driveUntil(clock_, [&] {
        view_.runPosted();
        return state_.hostAddress() == "10.0.0.8";
    }));
    // Far below the 15 s interval, so the takeover did not wait for the old cycle to finish.
    EXPECT_LE(clock_.steadyNow() - before, milliseconds(300));
    // Only the new query stays open once the old loop has ended.
    ASSERT_TRUE(test::driveUntil(clock_, [&] { return engine_.liveThreads() == 1; }));
    EXPECT_EQ(source_.openQueries().size(), 1U);
}

TEST_F(MonitorEngineTest, AStopDuringTheWaitPresentsNothing) {
    settings_.statistics.queryInterval = 3;
    source_.host(kAddress).standard();
    connect("web1");
    const std::size_t seen = view_.sampleCount();
    ASSERT_TRUE(clock_.waitForParked(1));
    clock_.advance(milliseconds(1000));
    engine_.hostListChanged(true, false);  // asks the loop to end, as the host list does
    // About 2 s of the 3 s wait are left, so the 200 ms limit fails the test if the loop sits out
    // its interval.
    ASSERT_TRUE(test::driveUntil(
        clock_, [&] { return engine_.liveThreads() == 0; }, milliseconds(200)));
    EXPECT_EQ(view_.sampleCount(), seen);
    EXPECT_TRUE(hasEvent("I : Host list deactivated"));
    // A requested end clears sampleValid but keeps the host's name; a lost host does the reverse.
    EXPECT_EQ(state_.sampleValid.load(), 0);
    EXPECT_EQ(state_.hostName(), "web1");  // kept: the stop was requested first
}

TEST_F(MonitorEngineTest, RoundRobinRequestsWaitForTheReadyState) {
    source_.host(kAddress).standard();
    engine_.onRoundRobin(RoundRobinMessage::Countdown, 42, "");
    EXPECT_EQ(view_.countdown(), "(42 sec)");
    engine_.onRoundRobin(RoundRobinMessage::Countdown, 0, "");
    EXPECT_EQ(view_.countdown(), "");
    state_.connectState = ConnectState::Failed;
    engine_.onRoundRobin(RoundRobinMessage::Connect, 0, "web1");
    // In the Failed state the request starts no thread. The test sends it again once the state is
    // Ready, and then the connection is made.
    EXPECT_EQ(engine_.liveThreads(), 0U);
    state_.connectState = ConnectState::Ready;
    engine_.onRoundRobin(RoundRobinMessage::Connect, 0, "web1");
    EXPECT_EQ(view_.hostText(), "web1");
    ASSERT_TRUE(test::driveUntil(clock_, [&] { return view_.sampleCount() >= 1; }));
}

TEST_F(MonitorEngineTest, HostInformationComesFromTheHostsRegistry) {
    // The installation date is shown in local time, so the zone has to be fixed before the host is
    // read.
    setenv("TZ", "UTC", 1);
    tzset();
    RegistryValues version;
    version["CurrentVersion"] = RegistryValue{RegistryValue::Kind::String, 0, 0, "6.1", {}};
    version["CurrentBuildNumber"] =
        RegistryValue{RegistryValue::Kind::String, 0, 0, "0-18-amd64", {}};
    version["CurrentType"] =
        RegistryValue{RegistryValue::Kind::String, 0, 0, "Debian GNU/Linux 12 (bookworm)", {}};
    version["InstallDate"] = RegistryValue{RegistryValue::Kind::Dword, 1014385532, 0, "", {}};
    RegistryValues system;
    system["SystemBiosDate"] = RegistryValue{RegistryValue::Kind::String, 0, 0, "12/03/01", {}};
    source_.host(kAddress)
        .standard()
        .registryKey("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", version)
        .registryKey("HARDWARE\\DESCRIPTION\\System", system);
    connect("web1");
    const HostInformationTexts info = view_.hostInformation();
    ASSERT_TRUE(info.haveRegistry);
    // Made of CurrentVersion, a dot, CurrentBuildNumber and then CurrentType in brackets.
    EXPECT_EQ(info.windows, "6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))");
    EXPECT_EQ(info.installed, "Fri, Feb 22, 2002 (13:45:32)");
    EXPECT_EQ(info.bios, "Mon, Dec 3, 2001");
    EXPECT_FALSE(info.boot.empty());
    EXPECT_EQ(info.boot, state_.bootDate() + " (" + state_.bootTime() + ")");
}

TEST_F(MonitorEngineTest, AnUnknownInstallationDateStaysEmpty) {
    // PCP hosts, and machines with neither a root birth time nor an installation trace,
    // give no date (web1) or, from older stores, a date of 0 (db1).
    const std::pair<const char*, std::optional<std::uint32_t>> hosts[] = {{"web1", std::nullopt},
                                                                          {"db1", 0U}};
    for (const auto& [host, installDate] : hosts) {
        RegistryValues version;
        version["CurrentVersion"] = RegistryValue{RegistryValue::Kind::String, 0, 0, "6.1", {}};
        if (installDate) {
            version["InstallDate"] =
                RegistryValue{RegistryValue::Kind::Dword, *installDate, 0, "", {}};
        }
        // Scripted hosts are found by address, so the name is resolved first. The fixture
        // registers both names, so there is a value to dereference.
        source_.host(*resolver_.resolve(host))
            .standard()
            .registryKey("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", version)
            .registryKey("HARDWARE\\DESCRIPTION\\System", {});
        connect(host);
        const HostInformationTexts info = view_.hostInformation();
        ASSERT_TRUE(info.haveRegistry) << host;
        // The build number and type are missing here; the dot and the brackets stay.
        EXPECT_EQ(info.windows, "6.1. ()") << host;
        EXPECT_EQ(info.installed, "") << host << ": not 1 January 1970";
    }
}

TEST_F(MonitorEngineTest, AHostWithoutReachableRegistryLeavesTheInformationEmpty) {
    source_.host(kAddress).standard().registryUnreachable();
    connect("web1");
    EXPECT_FALSE(view_.hostInformation().haveRegistry);
    // An unreachable registry costs the information texts but not the connection.
    EXPECT_EQ(state_.connectState.load(), ConnectState::Ready);
}

}  // namespace
}  // namespace velkaro
