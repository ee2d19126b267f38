/*
 * Keeps steady and wall time as plain values under one mutex, with a map of the sleepers'
 * deadlines. One condition variable serves both directions: it tells sleepers that time has moved,
 * and tells a waiting test that a sleeper has arrived or left.
 */
#include "support/FakeClock.h"

#include <algorithm>

namespace velkaro {

// Steady time starts at 1000 hours, so a test can subtract intervals from it without going below
// zero.
FakeClock::FakeClock(WallTime wallStart)
    : steady_(SteadyTime(std::chrono::hours(1000))), wall_(wallStart) {}

Clock::SteadyTime FakeClock::steadyNow() const {
    std::lock_guard lock(mutex_);
    return steady_;
}

Clock::WallTime FakeClock::wallNow() const {
    std::lock_guard lock(mutex_);
    return wall_;
}

bool FakeClock::sleepFor(std::chrono::milliseconds duration, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // A negative duration counts as zero: the sleep returns at once but is still counted in
    // sleeps_.
    const SteadyTime deadline = steady_ + std::max(duration, std::chrono::milliseconds(0));
    // A multimap allows equal deadlines, and its iterator stays valid while other threads add or
    // remove theirs.
    auto slot = deadlines_.emplace(deadline, stop);
    ++sleeps_;
    changed_.notify_all();
    // The mutex is released while waiting, so that time can be moved.
    changed_.wait(lock, stop, [&] { return steady_ >= deadline; });
    deadlines_.erase(slot);
    changed_.notify_all();
    // False whenever a stop was requested, even if the deadline was reached too.
    return !stop.stop_requested();
}

void FakeClock::advance(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    steady_ += by;
    wall_ += by;
    changed_.notify_all();
}

void FakeClock::setWall(WallTime wall) {
    std::lock_guard lock(mutex_);
    wall_ = wall;
}

// A sleeper whose deadline has come remains in the map until it runs again, but no longer counts
// as parked.
std::size_t FakeClock::parkedLocked() const {
    return static_cast<std::size_t>(std::count_if(
        deadlines_.begin(), deadlines_.end(),
        [&](const auto& d) { return d.first > steady_ && !d.second.stop_requested(); }));
}

std::size_t FakeClock::sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

std::size_t FakeClock::parked() const {
    std::lock_guard lock(mutex_);
    return parkedLocked();
}

bool FakeClock::waitForParked(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return parkedLocked() >= count; });
}

bool FakeClock::runFor(std::chrono::milliseconds span, std::size_t participants) {
    SteadyTime end;
    {
        std::lock_guard lock(mutex_);
        end = steady_ + span;
    }
    for (;;) {
        // This also runs once more after `end` is reached, so threads woken by the last jump must
        // park again before the result is true.
        if (!waitForParked(participants)) {
            return false;
        }
        std::lock_guard lock(mutex_);
        if (steady_ >= end) {
            return true;
        }
        // With a span of 500 ms and deadlines at 200 and 700 ms from now, time jumps to 200 and
        // then, if nothing earlier is added, to 500.
        SteadyTime next = end;
        for (const auto& [d, stop] : deadlines_) {
            if (d > steady_) {
                next = std::min(next, d);
                break;  // the set is ordered: the first future deadline is the earliest
            }
        }
        wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(next - steady_);
        steady_ = next;
        changed_.notify_all();
    }
}

}  // namespace velkaro
