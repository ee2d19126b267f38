/*
 * Checks the half-hour record of samples in two layers. The first tests feed a SampleHistory by
 * hand with chosen times, so its bounds by age and by count, its tie to one host and its version
 * number show without an engine. The fixture then runs a whole MonitorEngine on scripted hosts and
 * a fake clock: a test connects a host, drives the clock until the view holds enough samples, and
 * reads the engine's history or the tray. Settings that the first cycle depends on are set before
 * connecting.
 */
#include <gtest/gtest.h>

#include "base/AppSettings.h"
#include "monitor/MonitorEngine.h"
#include "monitor/SampleHistory.h"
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

using std::chrono::minutes;
using std::chrono::seconds;

ResourceSample withCpu(std::int64_t load) {
    ResourceSample s;
    s.cpuLoad = load;
    return s;
}

// The values of a point are indexed by resource kind, so the position comes from indexOf and not
// from a fixed number.
std::int32_t cpuOf(const HistoryPoint& p) {
    return p.values[indexOf(ResourceKind::CpuLoad)];
}

// The samples run from second 0 to 2399. The last 1800 of them are seconds 600 to 2399, so the
// sample exactly 1800 s older than the newest is already out. The newest load is 2399 % 100 = 99.
TEST(SampleHistoryTest, KeepsExactlyTheLastHalfHour) {
    SampleHistory history;
    const Clock::SteadyTime start{};
    const Clock::WallTime wall{};
    // 40 minutes of one sample a second.
    for (int i = 0; i < 40 * 60; ++i) {
        history.add("web1", "10.0.0.7", start + seconds(i), wall + seconds(i), withCpu(i % 100));
    }
    const HistorySnapshot snap = history.snapshot();
    ASSERT_EQ(snap.points.size(), 1800U);
    EXPECT_EQ(snap.points.front().at, start + seconds(40 * 60 - 1800));
    EXPECT_EQ(snap.points.back().at, start + seconds(40 * 60 - 1));
    EXPECT_EQ(cpuOf(snap.points.back()), (40 * 60 - 1) % 100);
}

// With one time for all samples none ever grows old, so only the count can push the 50 extra ones
// out.
TEST(SampleHistoryTest, ACountBoundHoldsEvenWhenTheClockStandsStill) {
    SampleHistory history;
    for (std::size_t i = 0; i < SampleHistory::kCapacity + 50; ++i) {
        history.add("web1", "10.0.0.7", Clock::SteadyTime{}, Clock::WallTime{}, withCpu(1));
    }
    EXPECT_EQ(history.snapshot().points.size(), SampleHistory::kCapacity);
}

TEST(SampleHistoryTest, FiringsAndTriggersBelongToTheHostTheyWereSeenOn) {
    SampleHistory history;
    const Clock::SteadyTime t0{};
    history.add("web1", "10.0.0.7", t0, {}, withCpu(90));
    // Counts because its address equals that of the sample added just before; the history knows
    // its host from add().
    history.recordFiring("10.0.0.7", t0 + seconds(1), {}, ResourceKind::CpuLoad, "Busy web");
    // Late marks of a pass that still saw the previous host are dropped.
    history.recordFiring("10.0.0.8", t0 + seconds(1), {}, ResourceKind::MemUsed, "db");
    history.setActiveTriggers("10.0.0.8", {{ResourceKind::MemUsed, 500, "db"}});
    history.setActiveTriggers("10.0.0.7", {{ResourceKind::CpuLoad, 80, "Busy web"}});

    HistorySnapshot snap = history.snapshot();
    ASSERT_EQ(snap.firings.size(), 1U);
    EXPECT_EQ(snap.firings[0].resource, ResourceKind::CpuLoad);
    EXPECT_EQ(snap.firings[0].rule, "Busy web");
    EXPECT_EQ(snap.triggers,
              (std::vector<HistoryTrigger>{{ResourceKind::CpuLoad, 80, "Busy web"}}));

    // Firings age out with the samples around them.
    history.add("web1", "10.0.0.7", t0 + minutes(31), {}, withCpu(10));
    // The new sample is 31 minutes after the first and 30 min 59 s after the firing, so both leave
    // and one point remains.
    snap = history.snapshot();
    EXPECT_TRUE(snap.firings.empty());
    EXPECT_EQ(snap.points.size(), 1U);
    EXPECT_EQ(snap.triggers.size(), 1U) << "triggers are what the rules watch now";
}

TEST(SampleHistoryTest, TheVersionMovesWithEveryChangeOnly) {
    SampleHistory history;
    const std::uint64_t empty = history.version();
    history.add("web1", "10.0.0.7", {}, {}, withCpu(1));
    const std::uint64_t one = history.version();
    EXPECT_GT(one, empty);
    // The trigger list is empty already, so setting an empty one is no change. Neither is a firing
    // for a host other than the current one.
    history.setActiveTriggers("10.0.0.7", {});
    history.recordFiring("10.0.0.9", {}, {}, ResourceKind::CpuLoad, "other host");
    EXPECT_EQ(history.version(), one) << "nothing changed";
    history.setActiveTriggers("10.0.0.7", {{ResourceKind::CpuLoad, 5, "r"}});
    EXPECT_GT(history.version(), one);
}

// The engine's own history, fed by its sampler on scripted hosts and a fake clock.
class EngineHistoryTest : public ::testing::Test {
protected:
    EngineHistoryTest() {
        resolver_.add("web1", "10.0.0.7");
        resolver_.add("db1", "10.0.0.8");
        settings_.statistics.queryInterval = 15;
    }
    // Runs before any member is destroyed, so the engine is told to stop while everything it was
    // handed still exists.
    ~EngineHistoryTest() override { engine_.stop(); }

    // Returns once at least one posted call has run on the view. An ASSERT that fails here leaves
    // only this function, and the test body goes on.
    void connect(const std::string& host) {
        engine_.startConnection(host);
        int ran = 0;
        ASSERT_TRUE(test::driveUntil(clock_, [&] {
            ran += view_.runPosted();
            return ran > 0;
        }));
    }
    // The count is a total over the life of the view, not a number of new samples; a caller that
    // wants more adds to the present count.
    bool driveSamples(std::size_t count, std::chrono::milliseconds limit) {
        return test::driveUntil(
            clock_, [&] { return view_.sampleCount() >= count; }, limit);
    }

    // The order of the members matters: they are built from top to bottom and destroyed in
    // reverse. The store needs the folder, the log needs the clock and the prompt, and the engine
    // needs nearly all of them, so it comes last.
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
    MonitorEngine engine_{MonitorEngine::Deps{source_, resolver_, clock_, log_, prompt_, tray_,
                                              settings_, store_, &source_, state_, view_}};
};

TEST_F(EngineHistoryTest, PresentedSamplesFillItUpToHalfAnHourAndAnotherHostStartsItAgain) {
    source_.host("10.0.0.7")
        .standard()
        .counter("Processor", "_Total", "% Processor Time", {10, 20, 30, 40, 50, 60, 70});
    source_.host("10.0.0.8").standard().counter("Processor", "_Total", "% Processor Time", {99});
    connect("web1");
    // 15 s a cycle: 140 cycles are 35 minutes, of which the last 30 stay.
    ASSERT_TRUE(driveSamples(140, minutes(40)));
    HistorySnapshot snap = engine_.history().snapshot();
    EXPECT_EQ(snap.hostName, "web1");
    EXPECT_EQ(snap.hostAddress, "10.0.0.7");
    ASSERT_EQ(snap.points.size(), 120U);
    // 120 points have 119 steps of 15 s between them: 1785 s, one step less than the half hour.
    EXPECT_EQ(snap.points.back().at - snap.points.front().at, minutes(30) - seconds(15));
    EXPECT_EQ(cpuOf(snap.points.back()), 70);
    // Every kept sample is one the window was shown.
    EXPECT_EQ(std::to_string(cpuOf(snap.points.back())), view_.samples().back().cpuLoad);

    const std::size_t before = view_.sampleCount();
    connect("db1");
    ASSERT_TRUE(driveSamples(before + 2, minutes(2)));
    snap = engine_.history().snapshot();
    EXPECT_EQ(snap.hostName, "db1");
    EXPECT_EQ(snap.hostAddress, "10.0.0.8");
    ASSERT_GE(snap.points.size(), 1U);
    // The range leaves room for a cycle more or less around the change of host, yet the 120 points
    // of web1 could not fit in it.
    EXPECT_LE(snap.points.size(), 3U) << "web1's samples are gone";
    // The script of web1 goes no higher than 70, so a 99 can only come from db1.
    for (const HistoryPoint& p : snap.points) {
        EXPECT_EQ(cpuOf(p), 99);
    }
}

TEST_F(EngineHistoryTest, TheTrayIsToldTheHostsLoadOnlyWithTrayLoadIcon) {
    settings_.statistics.queryInterval = 1;
    source_.host("10.0.0.7").standard().counter("Processor", "_Total", "% Processor Time", {130});
    source_.host("10.0.0.8").standard().missingCounter("Memory", "% Memory In Use");
    connect("web1");
    EXPECT_EQ(tray_.load(), std::make_pair(-2, -2)) << "TrayLoadIcon 0: the program's icon";

    // Switched while the engine runs; the test waits for one more sample before it looks at the
    // tray again.
    settings_.general.trayLoadIcon = 1;
    const std::size_t before = view_.sampleCount();
    ASSERT_TRUE(driveSamples(before + 1, minutes(1)));
    EXPECT_EQ(tray_.load(), std::make_pair(100, 40)) << "a load above 100 is a full bar";

    connect("db1");
    ASSERT_TRUE(driveSamples(view_.sampleCount() + 1, minutes(1)));
    EXPECT_EQ(tray_.load().second, -1) << "a host without the figure";

    // A lost host is "Not connected": the program's icon again.
    source_.host("10.0.0.8").failCollectFrom(1);
    // Waits for the tray itself, since a host that fails to collect may bring no further sample to
    // count.
    ASSERT_TRUE(test::driveUntil(clock_, [&] { return tray_.load() == std::make_pair(-2, -2); }));
}

}  // namespace
}  // namespace velkaro
