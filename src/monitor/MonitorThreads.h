#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>

#include "base/WorkerSet.h"

namespace velkaro {

class Clock;

// The monitoring threads and the hand-over between them. Each connection request gets a
// thread of its own and a generation number. A new thread first asks the running sampling
// loop to end (stopRequested), waits until that loop has cleared samplerRunning, and takes
// over only while its request is still the newest one.
class MonitorThreads {
public:
    explicit MonitorThreads(Clock& clock) : clock_(clock) {}

    // Runs `observer` (on the ending thread) each time a monitoring thread has ended, after
    // it no longer counts in liveThreads(). Set before the first start().
    void setEndObserver(std::function<void()> observer) { endObserver_ = std::move(observer); }
    // Starts `run` on a new thread with the request's generation; false once shut down.
    bool start(std::function<void(std::uint64_t generation, std::stop_token stop)> run);
    // Runs `run` on the calling thread with a generation of its own, as start() would on a
    // new one, and with `stop` as its stop (also for waits inside platform calls); false
    // once shut down. It takes part in the hand-over like any thread, but never counts in
    // liveThreads().
    bool runHere(const std::function<void(std::uint64_t generation, std::stop_token stop)>& run,
                 std::stop_token stop);
    // Asks every thread to end and waits for them; no thread starts afterwards.
    void shutDown();
    [[nodiscard]] std::size_t liveThreads() const { return workers_.running(); }

    void requestStop();
    [[nodiscard]] bool stopRequested() const { return stopRequested_.load() != 0; }
    // Whether the engine is going down (no thread starts any more).
    [[nodiscard]] bool shuttingDown() const { return shuttingDown_.load(); }
    // Requested together with stopRequested, so that the sampling loop's wait between
    // collections ends at once instead of polling the flag.
    [[nodiscard]] std::stop_token loopStop() const;
    void setSamplerRunning(bool running) { samplerRunning_ = running ? 1 : 0; }
    [[nodiscard]] bool samplerRunning() const { return samplerRunning_.load() != 0; }

    // Waits in 100 ms steps until the previous sampling loop has ended; false when `stop`
    // came first.
    bool waitForPreviousLoop(std::stop_token stop);
    // Lets the loop of `generation` run: true, with the stop request cleared, unless a newer
    // request came meanwhile or the engine is shutting down.
    bool takeOver(std::uint64_t generation);

private:
    Clock& clock_;
    std::atomic<int> stopRequested_{0};
    std::atomic<int> samplerRunning_{0};
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> shuttingDown_{false};
    std::function<void()> endObserver_;
    mutable std::mutex loopStopMutex_;
    std::stop_source loopStop_;  // replaced when a loop takes over
    WorkerSet workers_;          // last: its threads end before the flags they read
};

}  // namespace velkaro
