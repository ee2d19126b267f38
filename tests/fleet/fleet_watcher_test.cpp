/*
 * Runs a FleetWatcher with two worker threads against scripted hosts and a fake clock, so that
 * minutes of watching pass without real waiting. The fixture wires the watcher to real rule, host
 * list and event log objects, while name resolution, tray, visual notices and mail sending are
 * replaced by recorders. A test writes hosts and rules first, then calls start, and moves time
 * with run, which needs to know how many workers can go to sleep on the clock. Notices are handled
 * by the dispatcher on its own, so a test waits for it to be idle before looking at what was shown
 * or mailed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>

#include "base/AppSettings.h"
#include "fleet/FleetWatcher.h"
#include "hosts/HostListStore.h"
#include "monitor/MonitorState.h"
#include "notify/NoticeRunners.h"
#include "notify/NotificationDispatcher.h"
#include "platform/registry/RegistryStore.h"
#include "platform/time/ThreadStop.h"
#include "records/EventLog.h"
#include "rules/RuleStore.h"
#include "support/FakeClock.h"
#include "support/FakeResolver.h"
#include "support/Gate.h"
#include "support/RecordingView.h"
#include "support/ScriptedSource.h"
#include "support/TempDir.h"

namespace velkaro::fleet {
namespace {

using namespace std::chrono_literals;
using perf::Status;

// One host's way to the scripted source, which the test can take down (every call fails
// as from a host that went away) or hold (its collections wait at a gate).
class HostLine final : public perf::Source {
public:
    explicit HostLine(perf::ScriptedSource& source) : s_(source) {}

    // The flags are atomic because the test's thread sets them while the fleet's workers are
    // inside the calls below.
    std::atomic<bool> down{false};
    std::atomic<bool> hold{false};
    std::atomic<int> connects{0};
    std::atomic<bool> waiting{false};  // a collection is at the gate
    test::Gate gate;

    Status connectMachine(const std::string& m) override {
        // Counted before `down` is looked at, so failed attempts count too and the test can tell
        // how often a lost host was retried.
        ++connects;
        return down ? perf::PDH_CANNOT_CONNECT_MACHINE : s_.connectMachine(m);
    }
    // Just connecting and collecting look at `down`; the remaining calls go straight to the
    // scripted source, so a host is lost through a failed connection or collection.
    Status openQuery(perf::QueryHandle& q) override { return s_.openQuery(q); }
    Status closeQuery(perf::QueryHandle q) override { return s_.closeQuery(q); }
    Status addCounter(perf::QueryHandle q, const std::string& p, perf::CounterHandle& c) override {
        return s_.addCounter(q, p, c);
    }
    Status removeCounter(perf::CounterHandle c) override { return s_.removeCounter(c); }
    Status collectQueryData(perf::QueryHandle q) override {
        if (hold) {
            // Set before the wait, so the test can see that a worker has arrived. It is not
            // cleared again.
            waiting = true;
            // The thread's own stop token is passed along, so a worker held here can also be
            // released by a request to stop.
            gate.pass(currentThreadStop());
        }
        // Read after the gate, so a host taken down while its collection waits fails that same
        // collection.
        return down ? perf::PDH_CSTATUS_NO_MACHINE : s_.collectQueryData(q);
    }
    Status formattedLarge(perf::CounterHandle c, std::int64_t& v) override {
        return s_.formattedLarge(c, v);
    }
    Status lookupNameByIndex(const std::string& m, std::uint32_t i, std::string& n) override {
        return s_.lookupNameByIndex(m, i, n);
    }
    Status enumObjects(const std::string& m) override { return s_.enumObjects(m); }
    Status enumObjectItems(const std::string& m, const std::string& o, std::vector<std::string>& i,
                           std::vector<std::string>& c) override {
        return s_.enumObjectItems(m, o, i, c);
    }

private:
    perf::ScriptedSource& s_;
};

class RecordingVisual final : public VisualNotifier {
public:
    // Keeps a copy of each entry under the lock; the reader below also returns a copy, so the test
    // can go through it while the dispatcher may still be adding.
    void runVisualNotice(const RuleEntry& notice, std::stop_token) override {
        std::lock_guard lock(mutex_);
        notices_.push_back(notice);
    }
    std::vector<RuleEntry> notices() const {
        std::lock_guard lock(mutex_);
        return notices_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<RuleEntry> notices_;
};

struct Event {
    EventCategory category;
    std::string message;
    std::int64_t at;  // seconds since the fleet started
};

// Passed to the fleet and also used as the number of threads the fake clock waits for; the two
// have to agree.
constexpr std::size_t kWorkers = 2;

class FleetWatcherTest : public testing::Test {
protected:
    FleetWatcherTest() {
        // A one-second beat makes samples easy to count: one per host and second. Tests that need
        // another pace change it before they start the fleet.
        settings_.statistics.queryInterval = 1;
        settings_.rules.rulesActive = 1;
        settings_.general.balloonTipsActive = 1;
        for (int n = 1; n <= 3; ++n) {
            const std::string address = "10.0.0." + std::to_string(n);
            resolver_.add("node-" + std::to_string(n), address);
            scripted_.host(address).standard();
            // The map is filled here, before the fleet runs, and not changed afterwards, so
            // workers can search it without a lock.
            lines_[address] = std::make_shared<HostLine>(scripted_);
        }
        // The main window is on another host altogether.
        state_.setHost("desk", "192.168.7.7");
        // Stamps each logged event with the fake clock's time, which lets tests check when
        // something happened as well as that it did.
        observer_ = log_.subscribe([this](const LoggedEvent& e) {
            std::lock_guard lock(mutex_);
            events_.push_back({e.category, e.message, secondsNow()});
        });
    }
    ~FleetWatcherTest() override {
        for (auto& [address, line] : lines_) {
            // Opening the gates first lets a held collection return, so that stopping the fleet
            // does not depend on the test having released it.
            line->gate.open();
        }
        // The fleet hands notices to the dispatcher and both can log, so they stop in that order
        // and the observer goes last.
        fleet_.stop();
        dispatcher_.stopAll();
        log_.unsubscribe(observer_);
    }

    std::int64_t secondsNow() const {
        return std::chrono::duration_cast<std::chrono::seconds>(clock_.steadyNow() - start_)
            .count();
    }

    void listHosts(const std::vector<std::string>& texts) {
        std::vector<HostEntry> entries;
        for (const std::string& t : texts) {
            HostEntry entry;
            entry.text = t;
            entries.push_back(entry);
        }
        hosts_.writeEntries(entries);
    }

    // Builds a rule that just one resource can trip. Condition flags are set for the processor and
    // network groups alone, so a kind from another group would leave both at 0.
    static RuleEntry rule(std::string host, ResourceKind kind, std::uint32_t trigger,
                          std::uint32_t exceed) {
        RuleEntry r;
        r.Name = "R";
        r.Host = std::move(host);
        r.ConditionCpu = groupOf(kind) == ResourceGroup::Cpu ? 1 : 0;
        r.ConditionNetwork = groupOf(kind) == ResourceGroup::Network ? 1 : 0;
        r.ExceedValue = exceed;
        r.LocalTriggers = 1;
        // A million is far above what the scripted hosts deliver, so the other resources cannot
        // fire the rule by accident; the wanted trigger is lowered afterwards.
        for (ResourceKind k : kAllResources) {
            r.triggers[k] = 1000000;
        }
        r.triggers[kind] = trigger;
        return r;
    }

    void start() {
        // Taken before the workers exist, so no event can be stamped with a time before the start.
        start_ = clock_.steadyNow();
        ASSERT_TRUE(fleet_.start());
        // Waits until both workers sleep on the clock, so the first step in time does not overtake
        // one that is still setting up.
        ASSERT_TRUE(clock_.waitForParked(kWorkers));
    }
    // `participants` is the number of workers expected to come back to sleep as time moves. A
    // worker held at a gate does not, so a test that holds one has to pass one fewer or the clock
    // would wait for it in vain.
    void run(std::chrono::milliseconds span, std::size_t participants = kWorkers) {
        ASSERT_TRUE(clock_.runFor(span, participants));
    }

    std::vector<Event> events(EventCategory category) const {
        std::lock_guard lock(mutex_);
        std::vector<Event> out;
        for (const Event& e : events_) {
            if (e.category == category) {
                out.push_back(e);
            }
        }
        return out;
    }
    FleetHostSnapshot host(std::size_t index) const { return fleet_.hosts().at(index); }

    test::TempDir dir_;
    RegistryStore registry_{dir_.path()};
    RuleStore rules_{registry_};
    HostListStore hosts_{registry_};
    AppSettings settings_;
    FakeClock clock_;
    EventLog log_{clock_, nullptr};
    MonitorState state_;
    net::FakeResolver resolver_;
    test::RecordingTray tray_;
    RecordingVisual visual_;
    NoAudioNotifier audio_;
    std::mutex mailMutex_;
    std::vector<std::string> mails_;  // subjects: the mailed host's address
    NotificationDispatcher dispatcher_{
        {state_, log_, visual_, audio_,
         [] {
             NoticeSettings s;
             // The subject consists of the address tag alone, so once the dispatcher has filled it
             // in, mails_ tells which host each mail was about.
             s.subject = "#IP#";
             return s;
         },
         [this](const mail::MailServerSettings&, const std::string&, const std::string& subject,
                const std::string&, const mail::SmtpTimeouts&, std::stop_token) {
             std::lock_guard lock(mailMutex_);
             mails_.push_back(subject);
             mail::MailResult sent;
             // Reports success, so the dispatcher takes the mail as delivered.
             sent.ok = true;
             return sent;
         }}};
    perf::ScriptedSource scripted_;
    std::map<std::string, std::shared_ptr<HostLine>> lines_;
    // Declared after the services, the source and the lines it uses, so it is destroyed before
    // them.
    FleetWatcher fleet_{{clock_, settings_, hosts_, rules_, resolver_, log_, tray_, dispatcher_,
                         [this](const std::string& address) -> std::shared_ptr<perf::Source> {
                             auto it = lines_.find(address);
                             if (it == lines_.end()) {
                                 // An address without a line gets no source; the test with 1000
                                 // addresses relies on this, as it sets up none for them.
                                 return nullptr;
                             }
                             return it->second;
                         },
                         FleetWatcher::Options{.workers = kWorkers}}};

    Clock::SteadyTime start_;
    int observer_ = 0;
    // This mutex and the events are destroyed before the fleet and the log, which is why the
    // fixture's destructor stops the one and unsubscribes from the other first.
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

TEST_F(FleetWatcherTest, ANetworkRuleFiresForTheHostThatGoesOverWithThatHostInTheNotice) {
    settings_.statistics.queryInterval = 2;
    // Host 2's interface carries 500 kB/s from its sixth collection on; the others stay at
    // the standard 10 kB/s.
    scripted_.host("10.0.0.2")
        .counter("Network Interface", "*", "Bytes Received/sec",
                 {10240, 10240, 10240, 10240, 10240, 512000});
    // The trigger is 100 kB/s and has to be exceeded for 5 seconds. 10240 bytes are 10 kB/s and
    // stay below it; 512000 bytes are 500 kB/s.
    rules_.writeRules({rule("10.0.0.1 - 10.0.0.3", ResourceKind::NetworkRx, 100, 5)});
    listHosts({"10.0.0.1 - 10.0.0.3"});
    std::mutex m;
    std::optional<std::int64_t> rose;  // when host 2 was last seen below
    const int id = fleet_.subscribe([&](const FleetHostSnapshot& h) {
        std::lock_guard lock(m);
        // Overwritten by each sample at or below the trigger, so in the end it holds the time of
        // the last one before the rise.
        if (h.address == "10.0.0.2" && h.sampleValid && h.current.netReceive <= 100) {
            rose = secondsNow();
        }
    });
    start();
    run(40s);
    // The callback refers to the test's local variables, which are gone before the fixture stops
    // the fleet, so it has to be removed here.
    fleet_.unsubscribe(id);
    dispatcher_.waitIdle();

    const std::vector<Event> fired = events(EventCategory::Condition);
    ASSERT_FALSE(fired.empty());
    for (const Event& e : fired) {
        EXPECT_EQ(e.message, "Network Receive (kB/sec) 500 on node-2 (10.0.0.2)");
    }
    ASSERT_TRUE(rose);
    // At most 9 seconds: the 5 the rule asks for plus two intervals of 2 seconds, one for the rise
    // falling between samples and one for the next sample that can notice the 5 seconds are over.
    EXPECT_LE(fired.front().at, *rose + 5 + 2 * 2);
    EXPECT_EQ(host(0).firings, 0u);
    EXPECT_EQ(host(2).firings, 0u);
    EXPECT_EQ(host(1).state, FleetHostState::Fired);
    EXPECT_EQ(host(0).state, FleetHostState::Ok);

    // The notice is about host 2 throughout, whatever the main window shows.
    const std::vector<RuleEntry> shown = visual_.notices();
    ASSERT_TRUE(shown.empty());  // the rule asks for no visual notice
    RuleEntry notice = rule("10.0.0.1 - 10.0.0.3", ResourceKind::NetworkRx, 100, 5);
    notice.ActionVisual = 1;
    rules_.writeRules({notice});
    // The fleet is already running, so it is asked to take up the rewritten rules; the run that
    // follows gives it time to fire again.
    fleet_.requestRulesReload();
    run(20s);
    dispatcher_.waitIdle();
    ASSERT_FALSE(visual_.notices().empty());
    const RuleEntry carried = visual_.notices().front();
    ASSERT_TRUE(carried.host);
    // The tags are filled from the host carried in the notice. Taken from the main window's state
    // they would give "desk" and 192.168.7.7.
    EXPECT_EQ(dispatcher_.substituteTags("#HOSTNAME# #IP# #NETRECEIVE# #UPDAYS#", carried),
              "node-2 10.0.0.2 500 1");
    EXPECT_EQ(carried.host->bootDate, host(1).bootDate);
}

// The memory of having mailed belongs to the host and not to the rule: one rule covers both
// addresses, yet the dip of host 1 allows a new mail for host 1 alone.
TEST_F(FleetWatcherTest, EachHostIsMailedOnceUntilItIsSeenWithNothingAboveATrigger) {
    // Both hosts stay above 10 % processor time; host 1 dips to 5 at its eighth collection.
    scripted_.host("10.0.0.1")
        .counter("Processor", "*", "% Processor Time", {12, 12, 12, 12, 12, 12, 12, 5, 12});
    RuleEntry mailing = rule("10.0.0.1 - 10.0.0.2", ResourceKind::CpuLoad, 10, 2);
    mailing.ActionEmail = 1;
    mailing.EmailAddress = "ops@example.com";
    rules_.writeRules({mailing});
    listHosts({"10.0.0.1 - 10.0.0.2"});
    start();
    run(30s);
    dispatcher_.waitIdle();

    // Each host fired several times, yet got one mail; host 1 a second one after its dip.
    EXPECT_GE(host(1).firings, 5u);
    // Held to the end of the test because mails_ is read here while the sender writes it under the
    // same lock.
    std::lock_guard lock(mailMutex_);
    std::multiset<std::string> mailed(mails_.begin(), mails_.end());
    EXPECT_EQ(mailed.count("10.0.0.1"), 2u);
    EXPECT_EQ(mailed.count("10.0.0.2"), 1u);
}

TEST_F(FleetWatcherTest, ALostHostIsRetriedWithBackOffAndComesBackWithOneBalloonAnHour) {
    listHosts({"10.0.0.1", "10.0.0.2"});
    start();
    run(5s);
    HostLine& line = *lines_.at("10.0.0.1");
    const std::uint64_t otherBefore = host(1).samples;
    line.down = true;
    // One run covers the loss and the failed retries; the single problem event checked below shows
    // that a retry that fails is not logged as a new loss.
    run(60s);
    EXPECT_EQ(host(0).state, FleetHostState::Lost);
    const std::vector<Event> problems = events(EventCategory::Problem);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].message,
              "Connection to host node-1 (10.0.0.1) lost (PdhCollectQueryData)");
    // Tried again 5, 15 and 35 s after the loss: the wait doubles.
    EXPECT_EQ(line.connects.load(), 1 + 3);
    // One sample fewer than the 60 seconds would give is allowed for, since the count may start or
    // end between two beats.
    EXPECT_GE(host(1).samples, otherBefore + 59);
    EXPECT_EQ(tray_.balloons().size(), 1u);

    line.down = false;
    // Brings the time since the line went down to about 101 seconds, well past the try at 75, and
    // leaves room for the new connection to deliver samples.
    run(41s);  // the next try, 75 s after the loss
    EXPECT_NE(host(0).state, FleetHostState::Lost);
    const std::vector<Event> info = events(EventCategory::Information);
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(info.back().message, "Connected to node-1 (10.0.0.1)");

    // Lost again within the hour: its event, but no second balloon.
    line.down = true;
    run(10s);
    // About 111 seconds after the first loss the second is logged and counted, but the hour
    // between balloons for this host has not passed.
    EXPECT_EQ(events(EventCategory::Problem).size(), 2u);
    EXPECT_EQ(tray_.balloons().size(), 1u);
    EXPECT_EQ(host(0).losses, 2u);
    const FleetSummary summary = fleet_.summary();
    EXPECT_EQ(summary.hostsWatched, 2u);
    EXPECT_EQ(summary.lostHosts, 1u);
}

TEST_F(FleetWatcherTest, AHostThatDoesNotAnswerHoldsUpNoOtherHost) {
    listHosts({"10.0.0.1 - 10.0.0.3"});
    start();
    run(3s);
    HostLine& line = *lines_.at("10.0.0.1");
    line.hold = true;
    // Moves in steps of 100 ms, for 3 seconds at most, until a worker has reached the gate. It
    // could be held during any step, so just one worker is counted on to return to sleep.
    for (int i = 0; i < 30 && !line.waiting; ++i) {
        run(100ms, kWorkers - 1);
    }
    ASSERT_TRUE(line.waiting);  // host 1's collection waits, and with it one worker
    const std::uint64_t before2 = host(1).samples;
    const std::uint64_t before3 = host(2).samples;
    // The other worker keeps both other hosts to their beat.
    run(10s, kWorkers - 1);
    EXPECT_GE(host(1).samples, before2 + 9);
    EXPECT_GE(host(2).samples, before3 + 9);
    // The three samples come from the run before the hold; a collection still waiting at the gate
    // adds none.
    EXPECT_EQ(host(0).samples, 3u);
    // No older than one interval, so the host was sampled right up to the end and did not merely
    // catch up at some point.
    EXPECT_LE(clock_.steadyNow() - host(1).lastSample, 1s);
    EXPECT_LE(clock_.steadyNow() - host(2).lastSample, 1s);
    // Cleared before the gate opens, so the released worker's next collection does not stop there
    // again.
    line.hold = false;
    line.gate.open();
}

// A worker with no host due sleeps until the next one is, rather than looking on a timer.
TEST_F(FleetWatcherTest, AFreeWorkerSleepsUntilTheNextHostIsDue) {
    listHosts({"10.0.0.1 - 10.0.0.2"});
    start();
    run(3s);
    const std::uint64_t samplesBefore = host(0).samples + host(1).samples;
    const std::size_t sleepsBefore = clock_.sleeps();
    run(60s);
    const std::uint64_t steps = host(0).samples + host(1).samples - samplesBefore;
    // Two hosts over 60 seconds make 120 samples; two fewer are accepted for beats that fall on
    // the edges of the run.
    EXPECT_GE(steps, 118u);  // both hosts kept their one-second beat
    // Each worker sleeps once after each step, until the host next due; one more each for
    // the sleep that spans the start of the count.
    EXPECT_LE(clock_.sleeps() - sleepsBefore, kWorkers * (steps + 1));
}

TEST_F(FleetWatcherTest, OneWatcherHoldsAtMost900HostsAndSaysSoInTheLog) {
    std::vector<std::string> texts;
    for (int net = 0; net < 4; ++net) {
        // Each range covers 250 addresses, .1 to .250, so four of them make 1000, of which 900 are
        // watched and 100 left out.
        texts.push_back("10.1." + std::to_string(net) + ".1 - 10.1." + std::to_string(net) +
                        ".250");  // 1000 addresses
    }
    listHosts(texts);
    start();
    // Read right after the start without moving the clock: the limit is applied when the list is
    // taken up, not as hosts answer.
    const FleetSummary summary = fleet_.summary();
    EXPECT_EQ(summary.hostsWatched, 900u);
    EXPECT_EQ(summary.hostsLeftOut, 100u);
    const std::vector<Event> problems = events(EventCategory::Problem);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.front().message,
              "Fleet mode watches the first 900 hosts; 100 more need another watcher");
}

// These texts are shown to the user, so a changed wording has to be a deliberate one.
TEST(FleetHostStateTest, StatesHaveTheWindowsTexts) {
    EXPECT_EQ(stateText(FleetHostState::Ok), "ok");
    EXPECT_EQ(stateText(FleetHostState::AboveTrigger), "above a trigger");
    EXPECT_EQ(stateText(FleetHostState::Fired), "fired");
    EXPECT_EQ(stateText(FleetHostState::Lost), "lost");
}

}  // namespace
}  // namespace velkaro::fleet
