#pragma once

#include <chrono>
#include <initializer_list>
#include <list>
#include <stop_token>

namespace velkaro {

class Clock;
class WakeSignal;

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

}  // namespace velkaro
