#pragma once

namespace velkaro {

// The connection result that a monitoring thread posts to the window.
enum class ConnectionResult : int { Connected = 0, Failed = 2 };

// What the round-robin's message asks of the window.
enum class RoundRobinMessage : int {
    Connect = 0,    // connect now to the round-robin's current text
    Countdown = 1,  // the seconds left on the address; 0 clears the display
};

}  // namespace velkaro
