#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace velkaro {

// Threads started for one piece of work each, kept until they are joined. A thread that has
// finished its work is joined and forgotten when the next one starts (or by reap), so the
// set does not grow over a long run. Each thread's stop token is also its
// currentThreadStop(), so that waits inside platform calls end when it is asked to stop.
class WorkerSet {
public:
    WorkerSet() = default;
    ~WorkerSet();  // asks every thread to stop and waits for them
    WorkerSet(const WorkerSet&) = delete;
    WorkerSet& operator=(const WorkerSet&) = delete;

    // Runs `work` on a new thread; false when no thread could be made or stopAll has run.
    // `ended`, when given, runs on that thread once it no longer counts as running, so that
    // whoever waits for running() to fall can be woken instead of polling.
    bool start(std::function<void(std::stop_token)> work, std::function<void()> ended = {});
    // Joins and forgets the threads that have finished.
    void reap();
    // Number of threads still working.
    [[nodiscard]] std::size_t running() const;
    // Waits until every thread has finished, without asking them to stop.
    void joinAll();
    // Asks every thread to stop and waits until they have; no thread starts afterwards.
    void stopAll();

private:
    struct Worker {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    std::vector<Worker> takeAll();

    mutable std::mutex mutex_;
    std::vector<Worker> workers_;
    bool closed_ = false;
};

}  // namespace velkaro
