/*
 * Numbers each connection request and passes sampling from the old loop to the new one. A new
 * request calls requestStop, then waitForPreviousLoop, then takeOver, which refuses it if a higher
 * number has been given out since.
 */
#include "monitor/MonitorThreads.h"

#include "platform/time/Clock.h"
#include "platform/time/ThreadStop.h"

namespace velkaro {

bool MonitorThreads::start(std::function<void(std::uint64_t, std::stop_token)> run) {
    if (shuttingDown_) {
        return false;
    }
    const std::uint64_t generation = ++generation_;
    return workers_.start(
        [run = std::move(run), generation](std::stop_token stop) { run(generation, stop); },
        endObserver_);
}

bool MonitorThreads::runHere(const std::function<void(std::uint64_t, std::stop_token)>& run,
                             std::stop_token stop) {
    if (shuttingDown_) {
        return false;
    }
    const std::uint64_t generation = ++generation_;
    const ThreadStopScope scope(stop);
    run(generation, stop);
    return true;
}

void MonitorThreads::requestStop() {
    // The flag and the stop source change under one lock, so takeOver cannot reset one between the
    // two.
    std::lock_guard lock(loopStopMutex_);
    stopRequested_ = 1;
    loopStop_.request_stop();
}

std::stop_token MonitorThreads::loopStop() const {
    std::lock_guard lock(loopStopMutex_);
    return loopStop_.get_token();
}

void MonitorThreads::shutDown() {
    // Set before the stop, so start and runHere already refuse new work while the threads are
    // ending.
    shuttingDown_ = true;
    requestStop();
    workers_.stopAll();
}

bool MonitorThreads::waitForPreviousLoop(std::stop_token stop) {
    while (samplerRunning()) {
        if (!clock_.sleepFor(std::chrono::milliseconds(100), stop)) {
            return false;
        }
    }
    return true;
}

bool MonitorThreads::takeOver(std::uint64_t generation) {
    if (generation != generation_.load() || shuttingDown_) {
        return false;  // a newer request came while this one was being set up: it takes over
    }
    std::lock_guard lock(loopStopMutex_);
    stopRequested_ = 0;
    // A stop source cannot be reset once requested, so the new loop gets a fresh one; tokens from
    // the old one stay stopped.
    loopStop_ = std::stop_source();
    return true;
}

}  // namespace velkaro
