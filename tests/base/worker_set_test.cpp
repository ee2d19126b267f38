#include <gtest/gtest.h>

#include <atomic>

#include "base/WorkerSet.h"
#include "support/Drive.h"
#include "support/Gate.h"

namespace velkaro {
namespace {

using test::Gate;

TEST(WorkerSet, FinishedThreadsStopCountingAndJoinAllWaitsWithoutAStopRequest) {
    WorkerSet workers;
    Gate gate;
    std::atomic<int> passed{0};
    std::atomic<bool> quick{false};
    ASSERT_TRUE(workers.start([&](std::stop_token stop) { passed = gate.pass(stop) ? 1 : -1; }));
    ASSERT_TRUE(workers.start([&](std::stop_token) { quick = true; }));
    ASSERT_TRUE(test::waitUntil([&] { return quick.load() && workers.running() == 1; }));
    workers.reap();
    EXPECT_EQ(workers.running(), 1U);

    gate.open();
    workers.joinAll();
    EXPECT_EQ(passed.load(), 1);  // opened, not stopped
    EXPECT_EQ(workers.running(), 0U);
    // The set stays usable after joinAll.
    std::atomic<bool> again{false};
    ASSERT_TRUE(workers.start([&](std::stop_token) { again = true; }));
    workers.joinAll();
    EXPECT_TRUE(again.load());
}

// Whoever is woken by `ended` checks running() at once: the thread must not count by then,
// or the waiter goes back to sleep with nothing left to wake it.
TEST(WorkerSet, EndedRunsOnceTheThreadNoLongerCounts) {
    WorkerSet workers;
    Gate gate;
    std::atomic<int> seenRunning{-1};
    ASSERT_TRUE(workers.start([&](std::stop_token stop) { (void)gate.pass(stop); },
                              [&] { seenRunning = static_cast<int>(workers.running()); }));
    EXPECT_EQ(seenRunning.load(), -1);  // not before the work is done
    gate.open();
    // Waited for while the thread is still in the set (joinAll would empty it first).
    ASSERT_TRUE(test::waitUntil([&] { return seenRunning.load() != -1; }));
    EXPECT_EQ(seenRunning.load(), 0);
    workers.joinAll();
}

TEST(WorkerSet, StopAllEndsWaitingThreadsAndRefusesNewOnes) {
    WorkerSet workers;
    Gate gate;
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    ASSERT_TRUE(workers.start([&](std::stop_token stop) { first = gate.pass(stop) ? 1 : -1; }));
    ASSERT_TRUE(workers.start([&](std::stop_token stop) { second = gate.pass(stop) ? 1 : -1; }));
    workers.stopAll();  // returns once both have ended
    EXPECT_EQ(first.load(), -1);
    EXPECT_EQ(second.load(), -1);
    EXPECT_EQ(workers.running(), 0U);

    // A start that comes after the stop (a late request during shutdown) runs nothing.
    std::atomic<bool> ran{false};
    EXPECT_FALSE(workers.start([&](std::stop_token) { ran = true; }));
    workers.joinAll();
    EXPECT_FALSE(ran.load());
}

}  // namespace
}  // namespace velkaro
