#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "platform/time/Clock.h"

namespace velkaro::test {

// A clock whose sleeps return at once: time moves by each sleep. It records the sleeps
// and can act at a given one (the n-th, counted from 1).
class StepClock final : public Clock {
public:
    [[nodiscard]] SteadyTime steadyNow() const override { return SteadyTime(slept); }
    [[nodiscard]] WallTime wallNow() const override { return WallTime(slept); }
    bool sleepFor(std::chrono::milliseconds d, std::stop_token) override {
        sleeps.push_back(d);
        slept += d;
        if (onSleep) {
            onSleep(static_cast<int>(sleeps.size()));
        }
        return true;
    }
    std::chrono::milliseconds slept{0};
    std::vector<std::chrono::milliseconds> sleeps;
    std::function<void(int)> onSleep;
};

}  // namespace velkaro::test
