/*
 * Checks when the rule evaluator announces that a fired rule has recovered, and what ends that
 * watch silently. The evaluator runs against a fake clock and hands its firings and recoveries to
 * a recording sink; condition messages from the event log go into the fixture's same list, so one
 * list shows order and time. A test writes a rule, connects a host with a load above the trigger,
 * starts the evaluator and then alternates runTo() with changes of the load. The changes come
 * while the clock stands still between passes, so the next pass is the first to see them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "monitor/MonitorState.h"
#include "platform/registry/RegistryStore.h"
#include "records/EventLog.h"
#include "rules/RuleEvaluator.h"
#include "rules/RuleStore.h"
#include "support/FakeClock.h"
#include "support/FakeResolver.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using namespace std::chrono_literals;

struct Seen {
    std::string what;  // "fired", "recovered" or an event's message
    std::int64_t at;   // seconds since the evaluator started
};

// Records what the evaluator hands on, with the time of the fake clock.
class RecordingSink final : public FiredRuleSink {
public:
    explicit RecordingSink(const std::function<std::int64_t()>& now) : now_(now) {}
    void dispatch(const RuleEntry&) override { add("fired"); }
    void recovered(const RuleEntry& notice) override {
        // add() takes the same mutex, which is not recursive, so it has to finish before the lock
        // below is taken.
        add("recovered");
        std::lock_guard lock(mutex_);
        lastRecovered_ = notice;
    }
    void add(const std::string& what) {
        std::lock_guard lock(mutex_);
        // The time is read under the lock, so the order of the list agrees with the times in it.
        // The time function must not call back into the sink.
        seen_.push_back({what, now_()});
    }
    // Returns a copy, because the evaluator may go on adding while a test looks at the list.
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    RuleEntry lastRecovered() const {
        std::lock_guard lock(mutex_);
        return lastRecovered_;
    }

private:
    std::function<std::int64_t()> now_;
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
    RuleEntry lastRecovered_;
};

// The evaluator on a fake clock with passes every five seconds (at 0, 5, 10, ...), a rule
// on CPU load above 80 for over 10 seconds, and the notices it hands on.
class RecoveryWatchTest : public testing::Test {
protected:
    RecoveryWatchTest() {
        resolver_.add("db-01", "10.0.0.7");
        // Condition events alone go into the list, so other log entries do not disturb the
        // expected sequences.
        observer_ = log_.subscribe([this](const LoggedEvent& e) {
            if (e.category == EventCategory::Condition) {
                sink_.add(e.message);
            }
        });
    }
    ~RecoveryWatchTest() override {
        // The evaluator stops first, so it no longer hands anything on while the observer goes and
        // the members are destroyed.
        evaluator_.stop();
        log_.unsubscribe(observer_);
    }

    static RuleEntry cpuRule(std::string host) {
        RuleEntry rule;
        rule.Name = "CPU";
        rule.Host = std::move(host);
        rule.ConditionCpu = 1;
        rule.ExceedValue = 10;
        rule.LocalTriggers = 1;
        for (ResourceKind kind : kAllResources) {
            // Puts the other resources' triggers far out of reach of the samples used here, so the
            // CPU load alone can fire the rule.
            rule.triggers[kind] = 1000000;
        }
        rule.triggers[ResourceKind::CpuLoad] = 80;
        return rule;
    }
    static ResourceSample cpuAt(std::int64_t load) {
        ResourceSample s;
        s.cpuLoad = load;
        return s;
    }
    void connect(const std::string& name, const std::string& address) {
        state_.setHost(name, address);
        // The new number marks a new connection even when the address stays the same, which the
        // test of lost hosts relies on. The sample is marked valid last, once host and load are in
        // place.
        state_.connectionNumber.fetch_add(1);
        state_.setCurrent(cpuAt(90));
        state_.sampleValid = 1;
    }
    void start() {
        // Second 0 is taken just before the evaluator starts, so the times in the list match the
        // passes at 0, 5, 10 and so on.
        start_ = clock_.steadyNow();
        evaluator_.start();
        // Waits until the evaluator is waiting on the fake clock; moving the clock earlier could
        // overtake its first pass.
        ASSERT_TRUE(clock_.waitForParked(1));
    }
    // Runs the clock on to `second` since the start.
    void runTo(std::int64_t second) {
        // The target counts from the start, not from the last call: runTo(16) followed by
        // runTo(29) moves 13 seconds. Seconds have to be given in rising order.
        const auto target = start_ + std::chrono::seconds(second);
        const auto span =
            std::chrono::duration_cast<std::chrono::milliseconds>(target - clock_.steadyNow());
        ASSERT_TRUE(clock_.runFor(span, 1));
    }
    std::int64_t secondsSinceStart() const {
        return std::chrono::duration_cast<std::chrono::seconds>(clock_.steadyNow() - start_)
            .count();
    }
    std::vector<std::string> whatWasSeen() const {
        std::vector<std::string> result;
        for (const Seen& s : sink_.seen()) {
            result.push_back(std::to_string(s.at) + " " + s.what);
        }
        return result;
    }

    test::TempDir dir_;
    RegistryStore registry_{dir_.path()};
    RuleStore rules_{registry_};
    FakeClock clock_;
    EventLog log_{clock_, nullptr};
    MonitorState state_;
    net::FakeResolver resolver_;
    Clock::SteadyTime start_ = clock_.steadyNow();
    // The time is worked out anew at each call, so setting start_ again shifts the times recorded
    // from then on.
    RecordingSink sink_{[this] { return secondsSinceStart(); }};
    std::atomic<std::uint32_t> rulesActive_{1};
    std::atomic<std::uint32_t> recoveryNotice_{1};
    // Comes after the objects it is given, so it is destroyed before them.
    RuleEvaluator evaluator_{
        {clock_, rules_, resolver_, state_, log_, sink_, rulesActive_, &recoveryNotice_}};
    int observer_ = 0;
};

TEST_F(RecoveryWatchTest, RecoversAfterExactlyTheExceedTimeBelowTheTrigger) {
    rules_.writeRules({cpuRule("db-01")});
    connect("db-01", "10.0.0.7");
    start();
    runTo(16);                     // fired at 15
    state_.setCurrent(cpuAt(80));  // exactly the trigger counts as below
    // Below from the pass at 20: 30 - 20 is the exceed time.
    runTo(29);
    EXPECT_EQ(whatWasSeen(),
              (std::vector<std::string>{"15 CPU Load (%) 90 on db-01 (10.0.0.7)", "15 fired"}));
    // Passes at 35, 40 and 45 follow the recovery while the load stays below, and show that it is
    // announced once.
    runTo(46);
    EXPECT_EQ(whatWasSeen(),
              (std::vector<std::string>{"15 CPU Load (%) 90 on db-01 (10.0.0.7)", "15 fired",
                                        "30 CPU Load (%) back below trigger on db-01 (10.0.0.7)",
                                        "30 recovered"}));
    // The notice is the rule as it fired.
    EXPECT_EQ(sink_.lastRecovered().firedValue, 90u);
    // Together with the fired value of 90, checked although the load is 80 by now, the name shows
    // that the rule is handed on as kept from the firing.
    EXPECT_EQ(sink_.lastRecovered().Name, "CPU");
}

TEST_F(RecoveryWatchTest, ALoadBackBeforeTheExceedTimeGivesNoRecoveryAndFiresAgain) {
    rules_.writeRules({cpuRule("db-01")});
    connect("db-01", "10.0.0.7");
    start();
    runTo(16);
    state_.setCurrent(cpuAt(50));  // below at 20 and 25
    runTo(26);
    state_.setCurrent(cpuAt(95));  // above again at 30, before 20 + 10
    // The load is above again from 30, and 30 + 10 is 40, the second firing. Had the quiet time
    // gone on counting, a recovery would have come at 30 instead.
    runTo(41);
    EXPECT_EQ(whatWasSeen(),
              (std::vector<std::string>{"15 CPU Load (%) 90 on db-01 (10.0.0.7)", "15 fired",
                                        "40 CPU Load (%) 95 on db-01 (10.0.0.7)", "40 fired"}));
    // The quiet time starts again with the next pass below.
    state_.setCurrent(cpuAt(50));
    runTo(56);
    const std::vector<std::string> seen = whatWasSeen();
    // The pass at 45 is the first below, so the recovery falls at 55. It adds two records to the
    // four above, the condition message and the notice.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[4], "55 CPU Load (%) back below trigger on db-01 (10.0.0.7)");
}

TEST_F(RecoveryWatchTest, NothingIsAnnouncedWithRecoveryNoticeZero) {
    recoveryNotice_ = 0;
    rules_.writeRules({cpuRule("db-01")});
    connect("db-01", "10.0.0.7");
    start();
    runTo(16);
    state_.setCurrent(cpuAt(50));
    // Far beyond second 30, where the recovery would fall with the notice switched on.
    runTo(120);
    EXPECT_EQ(whatWasSeen(),
              (std::vector<std::string>{"15 CPU Load (%) 90 on db-01 (10.0.0.7)", "15 fired"}));
}

// A host given up between the firing and the quiet passes ends the watch without a notice.
TEST_F(RecoveryWatchTest, AHostLostOrChangedEndsTheWatchWithoutANotice) {
    struct Case {
        const char* name;
        const char* address;  // connected after the firing
    };
    for (const Case c : {Case{"the same host connected anew", "10.0.0.7"},
                         Case{"another host of the range", "10.0.0.8"}}) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder, named after the address, so the rules of one do not reach
        // the next.
        RegistryStore registry(dir_.path() / c.address);
        RuleStore rules(registry);
        // The log observer writes to the fixture's sink, not to this one, so "15 fired" stands
        // here without its condition message.
        RecordingSink sink([this] { return secondsSinceStart(); });
        RuleEvaluator evaluator(
            {clock_, rules, resolver_, state_, log_, sink, rulesActive_, &recoveryNotice_});
        // The range covers both addresses, so the second host also matches the rule and the watch
        // cannot end just because the rule no longer applies.
        rules.writeRules({cpuRule("10.0.0.1 - 10.0.0.9")});
        connect("db-01", "10.0.0.7");
        // The clock runs on from one case to the next, so second 0 is set again for each.
        start_ = clock_.steadyNow();
        evaluator.start();
        ASSERT_TRUE(clock_.waitForParked(1));
        runTo(16);
        // The clock stands still until the next runTo, so the load of 90 that connect() sets is
        // replaced by 10 before a pass comes.
        connect("db-0x", c.address);
        state_.setCurrent(cpuAt(10));
        runTo(60);
        // Leaves no evaluator waiting on the clock, since the next case waits for exactly one.
        evaluator.stop();
        std::vector<std::string> seen;
        for (const Seen& s : sink.seen()) {
            seen.push_back(std::to_string(s.at) + " " + s.what);
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"15 fired"}));
    }
}

TEST_F(RecoveryWatchTest, AnotherRuleInTheFiredRulesPlaceEndsTheWatch) {
    rules_.writeRules({cpuRule("db-01")});
    connect("db-01", "10.0.0.7");
    start();
    runTo(16);
    RuleEntry renamed = cpuRule("db-01");
    // The name is the one difference: place, host and triggers stay the same, so a watch tied to
    // the position alone would carry on.
    renamed.Name = "Another rule";
    rules_.writeRules({renamed});
    // Asked for after the new rules are written, so that a reload finds them.
    evaluator_.requestReload();
    state_.setCurrent(cpuAt(50));
    // Had the watch survived, the load of 50 from second 20 on would have brought a recovery at
    // 30.
    runTo(60);
    EXPECT_EQ(whatWasSeen(),
              (std::vector<std::string>{"15 CPU Load (%) 90 on db-01 (10.0.0.7)", "15 fired"}));
}

}  // namespace
}  // namespace velkaro
