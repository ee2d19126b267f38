#pragma once

#include <chrono>

namespace velkaro {

// How long a start by the autostart entry ("/i") waits for what a login may not have
// ready yet: the display, then a tray to hide the window in. VELKARO_START_WAIT_SECONDS
// caps both (the tests of these waits set it).
struct StartWaits {
    std::chrono::seconds display{30};
    std::chrono::seconds tray{15};
    static StartWaits fromEnvironment();
};

}  // namespace velkaro
