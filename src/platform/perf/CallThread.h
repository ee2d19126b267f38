#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace velkaro::perf {

// One thread on which calls that may block for long (into a library that cannot be
// interrupted) run one after another, and a bounded wait for each: the caller waits at most
// `bound`, less when its thread is asked to stop (currentThreadStop), and then leaves the
// call to finish on the call thread. A call must therefore own everything it touches (copies,
// shared pointers): it may outlive the wait, the object that made it, even its caller. A call
// whose waiter left before it began is skipped.
class CallThread {
public:
    CallThread();
    // Runs what was posted so far, then ends the thread.
    ~CallThread();
    CallThread(const CallThread&) = delete;
    CallThread& operator=(const CallThread&) = delete;

    // The call thread of libpcp, whose calls must not overlap. Never destroyed: a call left
    // running may still be inside the library when the process ends.
    static CallThread& pcp();

    // Runs `call` on the thread; true once it has run, false when the wait ended first.
    bool run(std::function<void()> call, std::chrono::milliseconds bound);
    // Runs `call` on the thread, later, without waiting for it.
    void post(std::function<void()> call);

private:
    void serve(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any posted_;
    std::deque<std::function<void()>> calls_;
    std::jthread thread_;  // last: it ends before the queue it serves
};

}  // namespace velkaro::perf
