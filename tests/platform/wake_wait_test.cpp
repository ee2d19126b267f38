// A sleep that a change elsewhere cuts short, on the fake clock.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "platform/time/WakeSignal.h"
#include "platform/time/WakeWait.h"
#include "support/FakeClock.h"

namespace velkaro {
namespace {

using namespace std::chrono_literals;

// The waits that end without a second thread: the notify or the stop came after the
// WakeWait was made but before it slept, the case a look between the two must not lose.
TEST(WakeWait, ANotifyOrStopAfterItWasMadeEndsTheSleepAtOnce) {
    struct Case {
        const char* name;
        std::function<void(WakeSignal&, std::stop_source&)> between;
        bool result;  // what sleep() gives
    };
    const Case cases[] = {
        {"notified", [](WakeSignal& s, std::stop_source&) { s.notify(); }, true},
        {"stopped", [](WakeSignal&, std::stop_source& stop) { stop.request_stop(); }, false},
        {"both",
         [](WakeSignal& s, std::stop_source& stop) {
             s.notify();
             stop.request_stop();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        const auto start = clock.steadyNow();
        WakeSignal signal;
        std::stop_source stop;
        WakeWait wait(stop.get_token(), {&signal});
        c.between(signal, stop);
        EXPECT_EQ(wait.sleep(clock, 1h), c.result);
        EXPECT_EQ(clock.steadyNow(), start);  // no time had to pass
    }
}

TEST(WakeWait, ANotifyWhileAsleepEndsTheSleepWithoutTimeMoving) {
    FakeClock clock;
    const auto start = clock.steadyNow();
    WakeSignal other;
    WakeSignal signal;
    std::atomic<int> result{-1};
    std::jthread sleeper([&](std::stop_token stop) {
        WakeWait wait(stop, {&other, nullptr, &signal});
        result = wait.sleep(clock, 1h) ? 1 : 0;
    });
    ASSERT_TRUE(clock.waitForParked(1));
    signal.notify();
    sleeper.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(clock.steadyNow(), start);
    EXPECT_EQ(clock.sleeps(), 1u);
}

// A notify that came before the wait was made is an old change: the sleep lasts its limit.
TEST(WakeWait, ANotifyBeforeItWasMadeDoesNotEndTheSleep) {
    FakeClock clock;
    WakeSignal signal;
    signal.notify();
    std::atomic<int> result{-1};
    std::jthread sleeper([&](std::stop_token stop) {
        WakeWait wait(stop, {&signal});
        result = wait.sleep(clock, 1h) ? 1 : 0;
    });
    ASSERT_TRUE(clock.waitForParked(1));
    clock.advance(59min);
    ASSERT_TRUE(clock.waitForParked(1));
    EXPECT_EQ(result.load(), -1);
    clock.advance(1min);
    sleeper.join();
    EXPECT_EQ(result.load(), 1);
}

TEST(WakeWait, AStopWhileAsleepEndsTheSleepWithFalse) {
    FakeClock clock;
    WakeSignal signal;
    std::atomic<int> result{-1};
    std::jthread sleeper([&](std::stop_token stop) {
        WakeWait wait(stop, {&signal});
        result = wait.sleep(clock, 1h) ? 1 : 0;
    });
    ASSERT_TRUE(clock.waitForParked(1));
    sleeper.request_stop();
    sleeper.join();
    EXPECT_EQ(result.load(), 0);
}

}  // namespace
}  // namespace velkaro
