/*
 * Checks the clock that tests move by hand, and the real one's handling of stop requests. A
 * sleeper parks in sleepFor until advance or runFor brings the time to its deadline, or until its
 * stop token fires; the result tells which. Tests wait for the sleeper to park before they move
 * time, because a deadline counts from the moment the sleep starts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/time/SystemClock.h"
#include "support/FakeClock.h"

namespace velkaro {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(FakeClock, ASleeperWakesOnlyWhenTimeReachesItsDeadline) {
    FakeClock clock;
    std::atomic<bool> woke{false};
    std::jthread sleeper([&](std::stop_token st) {
        EXPECT_TRUE(clock.sleepFor(seconds(3), st));
        woke = true;
    });
    ASSERT_TRUE(clock.waitForParked(1));
    clock.advance(milliseconds(2999));
    // At 2999 ms the sleeper must still be parked; the next millisecond completes its 3 seconds.
    ASSERT_TRUE(clock.waitForParked(1));
    EXPECT_FALSE(woke);
    clock.advance(milliseconds(1));
    sleeper.join();
    EXPECT_TRUE(woke);
}

TEST(FakeClock, AStopRequestWakesTheSleeperAtOnce) {
    FakeClock clock;
    // Starts as true so that only the sleep's own result can make it false.
    std::atomic<bool> result{true};
    std::jthread sleeper([&](std::stop_token st) { result = clock.sleepFor(seconds(60), st); });
    ASSERT_TRUE(clock.waitForParked(1));
    sleeper.request_stop();
    sleeper.join();
    EXPECT_FALSE(result);
}

TEST(FakeClock, RunForStepsThroughEveryDeadlineOfSeveralThreads) {
    FakeClock clock;
    const auto start = clock.steadyNow();
    std::atomic<int> fast{0};
    std::atomic<int> slow{0};
    {
        std::jthread a([&](std::stop_token st) {
            while (clock.sleepFor(milliseconds(100), st)) {
                ++fast;
            }
        });
        std::jthread b([&](std::stop_token st) {
            while (clock.sleepFor(seconds(1), st)) {
                ++slow;
            }
        });
        // Time has to stop at each deadline until both threads are parked again. Ten seconds then
        // give 10000 / 100 = 100 fast wakes and 10 slow ones, where a single jump would wake each
        // thread once.
        ASSERT_TRUE(clock.runFor(seconds(10), 2));
        // The stops end both loops, and the joins at the end of the block make the counts final.
        a.request_stop();
        b.request_stop();
    }
    EXPECT_EQ(clock.steadyNow() - start, seconds(10));
    EXPECT_EQ(fast, 100);
    EXPECT_EQ(slow, 10);
}

TEST(FakeClock, TheWallClockCanJumpWithoutMovingSteadyTime) {
    FakeClock clock;
    const auto steady = clock.steadyNow();
    clock.setWall(clock.wallNow() + std::chrono::hours(5));
    EXPECT_EQ(clock.steadyNow(), steady);
}

TEST(SystemClock, StopEndsASleepEarly) {
    SystemClock clock;
    std::stop_source stop;
    stop.request_stop();
    // The stop was requested beforehand, so the 30 seconds are never waited; a sleep that runs its
    // full length, even zero, returns true.
    EXPECT_FALSE(clock.sleepFor(seconds(30), stop.get_token()));
    EXPECT_TRUE(clock.sleepFor(milliseconds(0), std::stop_token{}));
}

}  // namespace
}  // namespace velkaro
