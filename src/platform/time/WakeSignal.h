#pragma once

#include <mutex>
#include <stop_token>

namespace velkaro {

// Tells the threads that wait for a change made elsewhere (a setting switched on, a first
// sample) that it has happened, so that they can sleep without looking at a timer. A
// waiter takes token() before it looks at what it waits for: a change made between the
// look and the sleep then still ends the sleep.
class WakeSignal {
public:
    WakeSignal() = default;
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Requested by the next notify().
    [[nodiscard]] std::stop_token token() const;
    // Ends every wait on the tokens given out so far; later tokens wait for the next call.
    void notify();

private:
    mutable std::mutex mutex_;
    std::stop_source source_;  // replaced once requested
};

}  // namespace velkaro
