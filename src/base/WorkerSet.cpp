/*
 * Runs each piece of work on its own thread and keeps the thread until it is joined. Worker and
 * set share a done flag, by which running() counts and reap() picks what to join. The mutex guards
 * the list and closed_; joins happen after it is released, so a worker that calls running() cannot
 * block the thread waiting for it.
 */
#include "base/WorkerSet.h"

#include <algorithm>
#include <iterator>
#include <system_error>

#include "platform/time/ThreadStop.h"

namespace velkaro {

WorkerSet::~WorkerSet() {
    stopAll();
}

bool WorkerSet::start(std::function<void(std::stop_token)> work, std::function<void()> ended) {
    // Comes before the lock below, because reap() takes the same non-recursive mutex.
    reap();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    if (closed_) {
        return false;
    }
    try {
        workers_.push_back(Worker{std::jthread([work = std::move(work), ended = std::move(ended),
                                                done](std::stop_token stop) {
                                      // Waits inside platform calls wake on this thread's stop as
                                      // well.
                                      const ThreadStopScope scope(stop);
                                      work(stop);
                                      done->store(true);
                                      if (ended) {
                                          ended();
                                      }
                                  }),
                                  done});
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void WorkerSet::reap() {
    // Declared outside the locked block so that its jthreads are destroyed, and thereby joined,
    // after the mutex is free.
    std::vector<Worker> finished;
    {
        std::lock_guard lock(mutex_);
        auto firstFinished = std::stable_partition(workers_.begin(), workers_.end(),
                                                   [](const Worker& w) { return !w.done->load(); });
        std::move(firstFinished, workers_.end(), std::back_inserter(finished));
        workers_.erase(firstFinished, workers_.end());
    }
    // Joined here, outside the lock; each has already finished its work.
}

std::size_t WorkerSet::running() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(workers_.begin(), workers_.end(),
                                                  [](const Worker& w) { return !w.done->load(); }));
}

// Swapping under the lock hands each thread to exactly one caller.
std::vector<WorkerSet::Worker> WorkerSet::takeAll() {
    std::vector<Worker> all;
    std::lock_guard lock(mutex_);
    all.swap(workers_);
    return all;
}

void WorkerSet::joinAll() {
    for (Worker& worker : takeAll()) {
        if (worker.thread.joinable()) {
            worker.thread.join();
        }
    }
}

void WorkerSet::stopAll() {
    {
        // Must precede takeAll(): otherwise a start() in between could add a thread that is never
        // asked to stop.
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    std::vector<Worker> all = takeAll();
    // All are asked before the first join, so they wind down side by side.
    for (Worker& worker : all) {
        worker.thread.request_stop();
    }
    // The jthreads join as `all` goes out of scope.
}

}  // namespace velkaro
