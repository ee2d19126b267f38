/*
 * Reads the start waits from the environment, where the variable can shorten them but not lengthen
 * them.
 */
#include "app/gui/StartWaits.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace velkaro {

StartWaits StartWaits::fromEnvironment() {
    StartWaits waits;
    const char* cap = std::getenv("VELKARO_START_WAIT_SECONDS");
    if (cap == nullptr) {
        return waits;
    }
    int seconds = 0;
    const char* end = cap + std::strlen(cap);
    // The whole text must be a number of at least 0; "5s", "-1", an empty or an overflowing value
    // leaves the defaults.
    if (const auto [at, error] = std::from_chars(cap, end, seconds);
        error != std::errc() || at != end || seconds < 0) {
        return waits;
    }
    // A cap of 20 gives 20 and 15 seconds, 60 changes nothing, 0 removes both waits.
    waits.display = std::min(waits.display, std::chrono::seconds(seconds));
    waits.tray = std::min(waits.tray, std::chrono::seconds(seconds));
    return waits;
}

}  // namespace velkaro
