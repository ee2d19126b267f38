/*
 * Joins the stop token and the signals' tokens into `wake_`, the one token the clock watches, so
 * whichever fires first ends the sleep.
 */
#include "platform/time/WakeWait.h"

#include "platform/time/Clock.h"
#include "platform/time/WakeSignal.h"

namespace velkaro {

WakeWait::WakeWait(const std::stop_token& stop, std::initializer_list<const WakeSignal*> signals)
    : stop_(stop) {
    callbacks_.emplace_back(stop, Request{&wake_});
    for (const WakeSignal* signal : signals) {
        if (signal != nullptr) {
            callbacks_.emplace_back(signal->token(), Request{&wake_});
        }
    }
}

bool WakeWait::sleep(Clock& clock, std::chrono::milliseconds limit) {
    clock.sleepFor(limit, wake_.get_token());
    // Asks `stop_`, because `wake_` is also stopped by a mere signal.
    return !stop_.stop_requested();
}

}  // namespace velkaro
