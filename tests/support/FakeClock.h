#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <stop_token>

#include "platform/time/Clock.h"

namespace velkaro {

// A clock that moves only when a test moves it. A thread that sleeps on it is "parked"
// until time reaches its deadline; tests wait until the threads they expect are parked
// and then advance, which keeps threaded tests deterministic.
class FakeClock final : public Clock {
public:
    // Starts at the given wall time (default 2002-03-21 18:41:26 UTC).
    explicit FakeClock(WallTime wallStart = WallTime(std::chrono::seconds(1016736086)));

    [[nodiscard]] SteadyTime steadyNow() const override;
    [[nodiscard]] WallTime wallNow() const override;
    bool sleepFor(std::chrono::milliseconds duration, std::stop_token stop) override;

    // Moves both clocks forward and wakes the sleepers whose deadline has come.
    void advance(std::chrono::milliseconds by);
    // Moves only the wall clock (a change of the system time); steady time stays.
    void setWall(WallTime wall);

    // Number of sleeps begun on this clock so far, by every thread: how often they woke.
    [[nodiscard]] std::size_t sleeps() const;
    // Number of threads asleep whose deadline lies in the future.
    [[nodiscard]] std::size_t parked() const;
    // Waits (in real time, at most `limit`) until at least `count` threads are parked.
    bool waitForParked(std::size_t count,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Runs time forward by `span`: each time `participants` threads are parked, jumps to
    // the earliest deadline (or the end). Returns false if the threads did not park in time.
    bool runFor(std::chrono::milliseconds span, std::size_t participants);

private:
    [[nodiscard]] std::size_t parkedLocked() const;

    mutable std::mutex mutex_;
    mutable std::condition_variable_any changed_;
    SteadyTime steady_;
    WallTime wall_;
    // Each sleeper's deadline and stop: one whose stop came counts as awake even before it
    // has run again, so a test never moves time for a thread that is on its way out.
    std::multimap<SteadyTime, std::stop_token> deadlines_;
    std::size_t sleeps_ = 0;
};

}  // namespace velkaro
