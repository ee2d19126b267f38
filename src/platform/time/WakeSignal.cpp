#include "platform/time/WakeSignal.h"

#include <utility>

namespace velkaro {

std::stop_token WakeSignal::token() const {
    std::lock_guard lock(mutex_);
    return source_.get_token();
}

void WakeSignal::notify() {
    std::stop_source fired;
    {
        std::lock_guard lock(mutex_);
        fired = std::exchange(source_, std::stop_source());
    }
    // Outside the lock: the waiters' callbacks run here and may take a new token at once.
    fired.request_stop();
}

}  // namespace velkaro
