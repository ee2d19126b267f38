#pragma once

#include <chrono>
#include <stop_token>

namespace velkaro {

// Every wait of the program goes through a Clock, so that tests can run minutes of
// behaviour in milliseconds with FakeClock and every sleep wakes when its thread is
// asked to stop.
class Clock {
public:
    using SteadyTime = std::chrono::steady_clock::time_point;
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;

    // Monotonic time, for durations: rates, exceed times, count-downs.
    [[nodiscard]] virtual SteadyTime steadyNow() const = 0;
    // Wall time, for texts: log lines, boot dates.
    [[nodiscard]] virtual WallTime wallNow() const = 0;
    // Sleeps for `duration`; returns false at once when `stop` is (or becomes) requested.
    virtual bool sleepFor(std::chrono::milliseconds duration, std::stop_token stop) = 0;
};

}  // namespace velkaro
