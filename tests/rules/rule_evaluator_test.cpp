#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>

#include "monitor/MonitorState.h"
#include "notify/NoticeRunners.h"
#include "notify/NotificationDispatcher.h"
#include "platform/registry/RegistryStore.h"
#include "platform/time/WakeSignal.h"
#include "records/EventLog.h"
#include "rules/RuleEvaluator.h"
#include "rules/RuleStore.h"
#include "support/FakeClock.h"
#include "support/FakeResolver.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using namespace std::chrono_literals;

struct Event {
    EventCategory category;
    std::string message;
    std::int64_t at;  // seconds since the evaluator started
};

class RuleEvaluatorTest : public testing::Test {
protected:
    RuleEvaluatorTest() {
        resolver_.add("db-01", "10.0.0.7");
        resolver_.add("web-01", "10.0.1.7");
        observer_ = log_.subscribe([this](const LoggedEvent& e) {
            const auto at =
                std::chrono::duration_cast<std::chrono::seconds>(clock_.steadyNow() - start_);
            std::lock_guard lock(mutex_);
            events_.push_back({e.category, e.message, at.count()});
        });
    }
    ~RuleEvaluatorTest() override {
        evaluator_.stop();
        log_.unsubscribe(observer_);
    }

    // A rule watching `host` with its own triggers: CPU load above 80 for over 10 seconds.
    static RuleEntry cpuRule(std::string host) {
        RuleEntry rule;
        rule.Name = "CPU";
        rule.Host = std::move(host);
        rule.ConditionCpu = 1;
        rule.ExceedValue = 10;
        rule.LocalTriggers = 1;
        for (ResourceKind kind : kAllResources) {
            rule.triggers[kind] = 1000000;
        }
        rule.triggers[ResourceKind::CpuLoad] = 80;
        return rule;
    }

    void connect(const std::string& name, const std::string& address, ResourceSample sample) {
        state_.setHost(name, address);
        state_.setCurrent(sample);
        state_.markSampleValid();
    }

    // RulesActive changed as storing the settings changes it: the value, then the wake.
    void switchRules(bool on) {
        rulesActive_ = on ? 1 : 0;
        settingsChanged_.notify();
    }

    static ResourceSample cpuAt(std::int64_t load) {
        ResourceSample s;
        s.cpuLoad = load;
        return s;
    }

    void start() {
        start_ = clock_.steadyNow();
        evaluator_.start();
        ASSERT_TRUE(clock_.waitForParked(1));
    }
    void run(std::chrono::milliseconds span) { ASSERT_TRUE(clock_.runFor(span, 1)); }

    std::vector<Event> conditions() const {
        std::lock_guard lock(mutex_);
        std::vector<Event> result;
        for (const Event& e : events_) {
            if (e.category == EventCategory::Condition) {
                result.push_back(e);
            }
        }
        return result;
    }

    test::TempDir dir_;
    RegistryStore registry_{dir_.path()};
    RuleStore rules_{registry_};
    // Another process on the same settings file.
    RegistryStore otherRegistry_{dir_.path()};
    RuleStore otherRules_{otherRegistry_};
    FakeClock clock_;
    EventLog log_{clock_, nullptr};
    MonitorState state_;
    net::FakeResolver resolver_;
    NoVisualNotifier visual_;
    NoAudioNotifier audio_;
    NotificationDispatcher dispatcher_{
        {state_, log_, visual_, audio_, [] { return NoticeSettings{}; }}};
    std::atomic<std::uint32_t> rulesActive_{1};
    WakeSignal settingsChanged_;
    RuleEvaluator evaluator_{{clock_, rules_, resolver_, state_, log_, dispatcher_, rulesActive_,
                              nullptr, nullptr, &settingsChanged_}};

    Clock::SteadyTime start_;
    int observer_ = 0;
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

TEST_F(RuleEvaluatorTest, FiresAfterTheExceedTimeAndAgainAfterEachFurtherInterval) {
    rules_.writeRules({cpuRule("db-01")});
    connect("db-01", "10.0.0.7", cpuAt(80));  // exactly the trigger counts as below
    start();
    state_.setCurrent(cpuAt(90));
    run(31s);
    const std::vector<Event> fired = conditions();
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].at, 15);
    EXPECT_EQ(fired[1].at, 30);
    EXPECT_EQ(fired[0].message, "CPU Load (%) 90 on db-01 (10.0.0.7)");
}

TEST_F(RuleEvaluatorTest, ReportsTheFirstExceedingResourceInTheFixedOrder) {
    RuleEntry rule = cpuRule("db-01");
    rule.ConditionMemory = 1;
    rule.ConditionDisk = 1;
    rule.ExceedValue = 1;
    rule.triggers[ResourceKind::MemUsed] = 100;
    rule.triggers[ResourceKind::DiskRead] = 10;
    rules_.writeRules({rule});
    ResourceSample sample = cpuAt(95);
    sample.memUsed = 50000;
    sample.diskReadBusy = 99;
    connect("db-01", "10.0.0.7", sample);
    start();
    run(5s);
    ASSERT_FALSE(conditions().empty());
    EXPECT_EQ(conditions().back().message, "CPU Load (%) 95 on db-01 (10.0.0.7)");

    // Without the processor above its trigger, memory comes before disk.
    sample.cpuLoad = 10;
    state_.setCurrent(sample);
    run(5s);
    EXPECT_EQ(conditions().back().message, "Memory Used (MB) 50000 on db-01 (10.0.0.7)");
}

TEST_F(RuleEvaluatorTest, RangeRuleMatchesOnlyAddressesOfItsRange) {
    EXPECT_TRUE(evaluator_.matches("10.0.0.1 - 10.0.0.9", "10.0.0.7"));
    EXPECT_FALSE(evaluator_.matches("10.0.0.1 - 10.0.0.9", "10.0.1.7"));
    EXPECT_FALSE(evaluator_.matches("10.0.0.1 - 10.0.0.9", "10.0.0.70"));
    EXPECT_FALSE(evaluator_.matches("10.0.0.9 - 10.0.0.1", "10.0.0.7"));
    EXPECT_FALSE(evaluator_.matches("10.0.0.1 - 10.0.0.999999999999", "10.0.0.7"));
    EXPECT_TRUE(evaluator_.matches("db-01", "10.0.0.7"));
    EXPECT_TRUE(evaluator_.matches("10.0.0.7", "10.0.0.7"));
    EXPECT_FALSE(evaluator_.matches("web-01", "10.0.0.7"));
    EXPECT_FALSE(evaluator_.matches("no-such-host", "10.0.0.7"));
    // Only the address written as "%s.%d" of the range matches.
    struct Case {
        const char* address;
        bool matches;
    };
    for (const Case& c :
         {Case{"10.0.0.1", true}, Case{"10.0.0.9", true}, Case{"10.0.0.0", false},
          Case{"10.0.0.10", false}, Case{"10.0.0.07", false}, Case{"10.0.0.7 ", false},
          Case{"10.0.0.", false}, Case{"110.0.0.7", false}, Case{"10.0.0.+7", false},
          Case{"10.0.07", false}, Case{"10.0.0.4294967303", false}}) {
        EXPECT_EQ(evaluator_.matches("10.0.0.1 - 10.0.0.9", c.address), c.matches) << c.address;
    }
    EXPECT_TRUE(evaluator_.matches("10.0.0.0 - 10.0.0.255", "10.0.0.0"));
    EXPECT_TRUE(evaluator_.matches("10.0.0.0 - 10.0.0.255", "10.0.0.255"));

    RuleEntry rule = cpuRule("10.0.0.1 - 10.0.0.9");
    rule.ExceedValue = 1;
    rules_.writeRules({rule});
    connect("web-01", "10.0.1.7", cpuAt(99));
    start();
    run(20s);
    EXPECT_TRUE(conditions().empty());
    connect("db-01", "10.0.0.7", cpuAt(99));
    run(5s);
    EXPECT_EQ(conditions().size(), 1u);
}

TEST_F(RuleEvaluatorTest, NothingIsEvaluatedWithoutAValidSample) {
    RuleEntry rule = cpuRule("db-01");
    rule.ExceedValue = 1;
    rules_.writeRules({rule});
    connect("db-01", "10.0.0.7", cpuAt(99));
    state_.sampleValid = 0;
    start();
    const int lookups = resolver_.lookups();
    run(60s);
    EXPECT_TRUE(conditions().empty());
    EXPECT_EQ(resolver_.lookups(), lookups);  // no rule was even matched
}

TEST_F(RuleEvaluatorTest, ASampleBeingWrittenIsNotReadButThePreviousOneIsUsed) {
    rules_.writeRules({cpuRule("db-01")});
    connect("db-01", "10.0.0.7", cpuAt(10));
    start();
    state_.sampleUpdating = 1;
    state_.setCurrent(cpuAt(99));  // a sample the evaluator must not take yet
    run(30s);
    EXPECT_TRUE(conditions().empty());
    state_.sampleUpdating = 0;
    run(15s);
    ASSERT_EQ(conditions().size(), 1u);
    EXPECT_EQ(conditions()[0].message, "CPU Load (%) 99 on db-01 (10.0.0.7)");
}

TEST_F(RuleEvaluatorTest, AChangeOfTheWallClockNeitherFiresNorSilencesRules) {
    rules_.writeRules({cpuRule("db-01")});
    connect("db-01", "10.0.0.7", cpuAt(90));
    start();  // loaded at 0: the excess counts from there
    run(5s);
    clock_.setWall(clock_.wallNow() + std::chrono::hours(24));
    run(5s);
    EXPECT_TRUE(conditions().empty());
    clock_.setWall(clock_.wallNow() - std::chrono::hours(48));
    run(5s);
    ASSERT_EQ(conditions().size(), 1u);
    EXPECT_EQ(conditions()[0].at, 15);
}

TEST_F(RuleEvaluatorTest, ReloadRestartsTheExceedTimeAndAnEmptyListEndsThePass) {
    rules_.writeRules({cpuRule("db-01")});
    connect("db-01", "10.0.0.7", cpuAt(90));
    start();
    run(10s);
    evaluator_.requestReload();  // taken at 11 s, when the pause next looks
    run(10s);                    // without the reload it would have fired at 15 s
    EXPECT_TRUE(conditions().empty());
    run(6s);
    ASSERT_EQ(conditions().size(), 1u);
    EXPECT_EQ(conditions()[0].at, 26);

    rules_.writeRules({});
    evaluator_.requestReload();
    const int lookups = resolver_.lookups();
    run(30s);
    EXPECT_EQ(conditions().size(), 1u);
    EXPECT_EQ(resolver_.lookups(), lookups);
}

// When the settings file changes without a requested reload (here: another process), the
// pass follows it; a rule whose stored values stayed keeps its exceed time, a changed one
// starts again.
TEST_F(RuleEvaluatorTest, AChangedFileKeepsTheExceedTimeOfUnchangedRulesOnly) {
    const RuleEntry kept = cpuRule("db-01");
    RuleEntry changed = cpuRule("db-01");
    changed.Name = "CPU too";
    rules_.writeRules({kept, changed});
    connect("db-01", "10.0.0.7", cpuAt(90));
    start();  // loaded at 0, passes at 0 and 5
    run(7s);
    changed.EmailAddress = "ops@example.org";
    otherRules_.writeRules({kept, changed});  // taken in by the pass at 10
    run(19s);
    const std::vector<Event> fired = conditions();
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].at, 15);  // the unchanged rule, counted from 0
    EXPECT_EQ(fired[1].at, 25);  // the changed one, counted from 10
}

TEST_F(RuleEvaluatorTest, AChangedFileIsFollowedAndARequestedReloadRestartsEveryRule) {
    rules_.writeRules({cpuRule("db-01")});
    connect("db-01", "10.0.0.7", cpuAt(90));
    start();
    run(7s);
    // Another process moves the rule to another host, then adds one for this host.
    otherRules_.writeRules({cpuRule("web-01")});
    run(10s);  // passes at 10 and 15: no match
    EXPECT_TRUE(conditions().empty());
    otherRules_.writeRules({cpuRule("web-01"), cpuRule("db-01")});
    run(13s);  // the new rule is taken in at 20 and fires at 35, not before
    EXPECT_TRUE(conditions().empty());
    run(6s);
    ASSERT_EQ(conditions().size(), 1u);
    EXPECT_EQ(conditions()[0].at, 35);

    // Nothing stored changed, yet a requested reload starts every rule again.
    evaluator_.requestReload();  // taken at 37, when the pause next looks
    run(14s);
    EXPECT_EQ(conditions().size(), 1u);  // not at 50
    run(2s);
    ASSERT_EQ(conditions().size(), 2u);
    EXPECT_EQ(conditions()[1].at, 52);
}

TEST_F(RuleEvaluatorTest, EachHostNameIsResolvedOnceAPass) {
    RuleEntry quiet = cpuRule("db-01");
    quiet.ConditionCpu = 0;
    rules_.writeRules({quiet, quiet, cpuRule("web-01"), quiet, cpuRule("DB-01")});
    connect("db-01", "10.0.0.7", cpuAt(10));
    start();  // the first pass
    const int lookups = resolver_.lookups();
    run(5s);                                      // one more
    EXPECT_EQ(resolver_.lookups() - lookups, 3);  // "db-01", "web-01" and "DB-01"
}

TEST_F(RuleEvaluatorTest, RuleWithoutConditionsNeverFiresAndInactiveRulesWait) {
    RuleEntry none = cpuRule("db-01");
    none.ConditionCpu = 0;
    rules_.writeRules({none});
    connect("db-01", "10.0.0.7", cpuAt(99));
    start();
    run(30s);
    EXPECT_TRUE(conditions().empty());

    switchRules(false);
    RuleEntry cpu = cpuRule("db-01");
    cpu.ExceedValue = 1;
    rules_.writeRules({cpu});
    evaluator_.requestReload();
    run(30s);
    EXPECT_TRUE(conditions().empty());
    switchRules(true);
    run(10s);
    EXPECT_FALSE(conditions().empty());
}

// Switched off or without a sample, the evaluator sleeps: no pass and no wake however long
// that lasts. The change it waits for makes it pass at once, before the clock moves.
TEST_F(RuleEvaluatorTest, WhileOffOrWithoutASampleItSleepsUntilTheChangeAndThenPassesAtOnce) {
    struct Case {
        const char* name;
        bool active;
        bool sampleValid;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"switched on", false, true, [this] { switchRules(true); }},
        {"first sample", true, false, [this] { state_.markSampleValid(); }},
        {"switched on, then the first sample", false, false,
         [this] {
             switchRules(true);
             ASSERT_TRUE(clock_.waitForParked(1));
             state_.markSampleValid();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rules_.writeRules({cpuRule("db-01")});
        connect("db-01", "10.0.0.7", cpuAt(10));
        state_.sampleValid = c.sampleValid ? 1 : 0;
        rulesActive_ = c.active ? 1 : 0;
        start();
        const std::size_t sleeps = clock_.sleeps();
        const int lookups = resolver_.lookups();
        run(10min);
        EXPECT_EQ(clock_.sleeps(), sleeps);
        EXPECT_EQ(resolver_.lookups(), lookups);

        const auto before = clock_.steadyNow();
        c.change();
        ASSERT_TRUE(clock_.waitForParked(1));  // asleep again: in the pause after its pass
        EXPECT_EQ(resolver_.lookups(), lookups + 1);
        EXPECT_EQ(clock_.steadyNow(), before);
        evaluator_.stop();
    }
}

}  // namespace
}  // namespace velkaro
