// The marks the evaluator leaves in the engine's history: each firing, and the triggers
// that the rules matching the connected host watch.
#include <gtest/gtest.h>

#include <chrono>

#include "monitor/MonitorState.h"
#include "monitor/SampleHistory.h"
#include "notify/NoticeRunners.h"
#include "notify/NotificationDispatcher.h"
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

// Builds a rule with its own triggers. All but the CPU load trigger are set to 1000000, far above
// the samples used here, so no other resource can fire.
RuleEntry rule(std::string name, std::string host, bool cpu, bool memory,
               std::uint32_t cpuTrigger) {
    RuleEntry r;
    r.Name = std::move(name);
    r.Host = std::move(host);
    r.ConditionCpu = cpu ? 1 : 0;
    r.ConditionMemory = memory ? 1 : 0;
    r.ExceedValue = 10;
    // Without this flag the global triggers would replace the ones set below.
    r.LocalTriggers = 1;
    for (ResourceKind kind : kAllResources) {
        r.triggers[kind] = 1000000;
    }
    r.triggers[ResourceKind::CpuLoad] = cpuTrigger;
    return r;
}

class RuleHistoryMarksTest : public testing::Test {
protected:
    RuleHistoryMarksTest() { resolver_.add("db-01", "10.0.0.7"); }
    // Stops the evaluator while the objects it refers to still exist.
    ~RuleHistoryMarksTest() override { evaluator_.stop(); }

    // Both tests call this before start(), so the first pass already finds a host and a valid
    // sample; without one, no rule is evaluated.
    void connectAt(std::int64_t cpuLoad) {
        state_.setHost("db-01", "10.0.0.7");
        ResourceSample s;
        s.cpuLoad = cpuLoad;
        state_.setCurrent(s);
        state_.sampleValid = 1;
        // The sampler's first presented sample names the host of the history.
        history_.add("db-01", "10.0.0.7", clock_.steadyNow(), clock_.wallNow(), s);
    }

    test::TempDir dir_;
    RegistryStore registry_{dir_.path()};
    RuleStore rules_{registry_};
    FakeClock clock_;
    EventLog log_{clock_, nullptr};
    MonitorState state_;
    SampleHistory history_;
    net::FakeResolver resolver_;
    NoVisualNotifier visual_;
    NoAudioNotifier audio_;
    NotificationDispatcher dispatcher_{
        {state_, log_, visual_, audio_, [] { return NoticeSettings{}; }}};
    std::atomic<std::uint32_t> rulesActive_{1};
    // The history goes in as the last argument here; the settings wake is left out, as RulesActive
    // stays at 1 in these tests.
    RuleEvaluator evaluator_{
        {clock_, rules_, resolver_, state_, log_, dispatcher_, rulesActive_, nullptr, &history_}};
};

TEST_F(RuleHistoryMarksTest, FiringsAreMarkedAtTheirTimeWithTheResourceTheyNamed) {
    // "Elsewhere" has a CPU trigger of 5, which a load of 90 would exceed, so any mark from it
    // would mean that its range wrongly matched 10.0.0.7.
    rules_.writeRules({rule("Busy", "db-01", true, false, 80),
                       rule("Elsewhere", "10.0.1.1 - 10.0.1.9", true, true, 5)});
    connectAt(80);
    const Clock::SteadyTime start = clock_.steadyNow();
    evaluator_.start();
    // Waiting for the evaluator to sleep ensures that the pass at 0 saw a load of 80, which equals
    // the trigger and does not exceed it.
    ASSERT_TRUE(clock_.waitForParked(1));
    ResourceSample busy;
    busy.cpuLoad = 90;
    state_.setCurrent(busy);
    ASSERT_TRUE(clock_.runFor(31s, 1));

    const HistorySnapshot snap = history_.snapshot();
    ASSERT_EQ(snap.firings.size(), 2U);
    // Passes come every 5 seconds. At 10 the excess has lasted exactly 10 seconds, which is not
    // yet more than ExceedValue, so the pass at 15 fires; counting starts again there and gives
    // 30.
    EXPECT_EQ(snap.firings[0].at - start, 15s);
    EXPECT_EQ(snap.firings[1].at - start, 30s);
    EXPECT_EQ(snap.firings[0].resource, ResourceKind::CpuLoad);
    EXPECT_EQ(snap.firings[0].rule, "Busy");
    // Only the rule that matches the host, and only its watched group.
    std::vector<HistoryTrigger> expected;
    // Watching the CPU covers three resources, and each is marked with its own trigger value, even
    // those that never fired.
    for (ResourceKind kind :
         {ResourceKind::CpuLoad, ResourceKind::CpuProcess, ResourceKind::CpuThread}) {
        expected.push_back({kind, kind == ResourceKind::CpuLoad ? 80U : 1000000U, "Busy"});
    }
    EXPECT_EQ(snap.triggers, expected);
}

TEST_F(RuleHistoryMarksTest, TriggersFollowTheRulesAfterAReload) {
    rules_.writeRules({rule("Busy", "db-01", true, false, 80)});
    connectAt(10);
    evaluator_.start();
    ASSERT_TRUE(clock_.waitForParked(1));
    ASSERT_TRUE(clock_.runFor(6s, 1));
    ASSERT_EQ(history_.snapshot().triggers.size(), 3U);

    rules_.writeRules({rule("Busy", "db-01", true, true, 70)});
    evaluator_.requestReload();
    // Six seconds span a full pause, so a pass with the reloaded rules has run by the end.
    ASSERT_TRUE(clock_.runFor(6s, 1));
    const HistorySnapshot snap = history_.snapshot();
    // The new marks replace the old three; had they been added, there would be nine.
    ASSERT_EQ(snap.triggers.size(), 6U) << "CPU and memory";
    EXPECT_EQ(snap.triggers[0].value, 70U);
    // The CPU group fills positions 0 to 2, so memory starts at 3.
    EXPECT_EQ(snap.triggers[3].resource, ResourceKind::MemUsed);
    EXPECT_TRUE(snap.firings.empty());
}

}  // namespace
}  // namespace velkaro
