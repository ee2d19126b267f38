#pragma once

#include <string>

namespace velkaro {

// Where the round-robin's messages go (the main window, or the command line). Messages are
// posted: the call returns at once and the owner handles them later on its own thread, by
// passing them to MonitorEngine::onRoundRobin.
class RoundRobinOwner {
public:
    static constexpr int kConnect = 0;    // connect now to `currentText`
    static constexpr int kCountdown = 1;  // `seconds` left on the address; 0 clears the display

    virtual ~RoundRobinOwner() = default;
    virtual void postRoundRobin(int kind, int seconds, const std::string& currentText) = 0;
};

}  // namespace velkaro
