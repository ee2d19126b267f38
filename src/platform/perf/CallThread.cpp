/*
 * Runs posted calls in order on a detached thread and lets a caller wait a limited time for one.
 * The queue is shared by the owner and the thread, so either may go first. `run` is a `post` plus
 * a Waiter, shared in the same way by the waiting caller and the call.
 */
#include "platform/perf/CallThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/time/ThreadStop.h"

namespace velkaro::perf {

struct CallThread::Queue {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> calls;
    bool closing = false;  // the owner let go: end once the queue is empty

    void serve() {
        for (;;) {
            // Declared outside the locked block so that it is destroyed with the mutex free: its
            // captures may hold the last owner, whose destructor locks this mutex.
            std::function<void()> call;
            {
                std::unique_lock lock(mutex);
                posted.wait(lock, [&] { return !calls.empty() || closing; });
                // Calls come before `closing`: the thread ends only when nothing is left to run.
                if (calls.empty()) return;
                call = std::move(calls.front());
                calls.pop_front();
            }
            call();
        }
    }
};

namespace {

// One call's hand-over between its waiter and the call thread.
struct Waiter {
    std::mutex mutex;
    std::condition_variable_any ran;
    bool done = false;
    bool left = false;  // the waiter gave up
};

}  // namespace

CallThread::CallThread() : queue_(std::make_shared<Queue>()) {
    std::thread([queue = queue_] { queue->serve(); }).detach();
}

CallThread::~CallThread() {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->closing = true;
    }
    queue_->posted.notify_one();
}

void CallThread::post(std::function<void()> call) {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->calls.push_back(std::move(call));
    }
    queue_->posted.notify_one();
}

bool CallThread::run(std::function<void()> call, std::chrono::milliseconds bound) {
    auto waiter = std::make_shared<Waiter>();
    post([waiter, call = std::move(call)] {
        {
            std::lock_guard lock(waiter->mutex);
            if (waiter->left) return;  // nobody needs it any more
        }
        call();
        std::lock_guard lock(waiter->mutex);
        waiter->done = true;
        waiter->ran.notify_all();
    });
    std::unique_lock lock(waiter->mutex);
    const bool done =
        waiter->ran.wait_until(lock, currentThreadStop(), std::chrono::steady_clock::now() + bound,
                               [&] { return waiter->done; });
    // Still under the lock, so a call not yet begun is sure to see it; one already running
    // finishes unheeded.
    waiter->left = !done;
    return done;
}

}  // namespace velkaro::perf
