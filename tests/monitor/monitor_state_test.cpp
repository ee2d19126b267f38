// The restart of the averages that the window asks for and the monitoring thread performs.
#include <gtest/gtest.h>

#include "monitor/MonitorState.h"

namespace velkaro {
namespace {

ResourceSample load(std::int64_t cpu) {
    ResourceSample s;
    s.cpuLoad = cpu;
    return s;
}

TEST(MonitorStateTest, ARequestedRestartTakesEffectAsTheNextSampleIsAdded) {
    MonitorState state;
    state.addToTotals(load(10));
    state.advanceTotals();
    state.addToTotals(load(30));
    // The window asks while a presented sample is in the sums: they stay as they are
    // until the cycle has advanced the count.
    state.requestTotalsReset();
    EXPECT_EQ(state.totals().average(ResourceKind::CpuLoad), 20);
    state.advanceTotals();
    EXPECT_TRUE(state.totalsResetPending());

    state.addToTotals(load(90));
    EXPECT_FALSE(state.totalsResetPending());
    const SampleTotals t = state.totals();
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(t.sums.cpuLoad, 90);
    state.advanceTotals();
    state.addToTotals(load(70));
    EXPECT_EQ(state.totals().average(ResourceKind::CpuLoad), 80);
}

}  // namespace
}  // namespace velkaro
