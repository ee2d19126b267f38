#pragma once

#include <chrono>
#include <initializer_list>
#include <list>
#include <stop_token>

namespace velkaro {

class Clock;
class WakeSignal;

// How long a thread that rests until it is woken sleeps at most before it looks anyway.
inline constexpr std::chrono::milliseconds kRestLimit = std::chrono::hours(1);

// One sleep on the clock that ends early when the thread is stopped or when any of the
// given signals fires after the WakeWait was made. Make it before looking at what the
// thread waits for, then sleep only if there is still nothing to do.
class WakeWait {
public:
    WakeWait(const std::stop_token& stop, std::initializer_list<const WakeSignal*> signals);
    WakeWait(const WakeWait&) = delete;
    WakeWait& operator=(const WakeWait&) = delete;

    // Sleeps at most `limit`; false when the thread was asked to stop.
    bool sleep(Clock& clock, std::chrono::milliseconds limit);

private:
    struct Request {
        std::stop_source* source;
        void operator()() const { source->request_stop(); }
    };
    std::stop_token stop_;
    std::stop_source wake_;
    std::list<std::stop_callback<Request>> callbacks_;  // a list: a callback cannot move
};

// Sleeps until `ready()` holds, looking again each time one of the signals fires (and at
// least every kRestLimit); false when the thread was asked to stop first.
template <typename Ready>
bool sleepUntil(Clock& clock, const std::stop_token& stop,
                std::initializer_list<const WakeSignal*> signals, Ready&& ready) {
    for (;;) {
        WakeWait wait(stop, signals);  // before the look: a change after it still wakes
        if (ready()) return true;
        if (!wait.sleep(clock, kRestLimit)) return false;
    }
}

}  // namespace velkaro
