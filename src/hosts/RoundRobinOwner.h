#pragma once

#include <string>

#include "monitor/PostedMessages.h"

namespace velkaro {

// Where the round-robin's messages go (the main window, or the command line). Messages are
// posted: the call returns at once and the owner handles them later on its own thread, by
// passing them to MonitorEngine::onRoundRobin.
class RoundRobinOwner {
public:
    virtual ~RoundRobinOwner() = default;
    virtual void postRoundRobin(RoundRobinMessage kind, int seconds,
                                const std::string& currentText) = 0;
};

}  // namespace velkaro
