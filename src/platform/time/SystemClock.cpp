#include "platform/time/SystemClock.h"

#include <condition_variable>
#include <mutex>

namespace velkaro {

Clock::SteadyTime SystemClock::steadyNow() const {
    return std::chrono::steady_clock::now();
}

Clock::WallTime SystemClock::wallNow() const {
    return std::chrono::system_clock::now();
}

bool SystemClock::sleepFor(std::chrono::milliseconds duration, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Nothing notifies `wake` but the stop token, so the predicate is only the stop.
    wake.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

}  // namespace velkaro
