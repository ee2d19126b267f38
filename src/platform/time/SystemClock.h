/*
 * The Clock on real time, whose sleeps end early when their stop token is requested.
 */
#pragma once

#include "platform/time/Clock.h"

namespace velkaro {

class SystemClock final : public Clock {
public:
    [[nodiscard]] SteadyTime steadyNow() const override;
    [[nodiscard]] WallTime wallNow() const override;
    bool sleepFor(std::chrono::milliseconds duration, std::stop_token stop) override;
};

}  // namespace velkaro
