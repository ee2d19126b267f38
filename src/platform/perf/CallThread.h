#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace velkaro::perf {

// One thread on which calls that may block for long (into a library that cannot be
// interrupted) run one after another, and a bounded wait for each: the caller waits at most
// `bound`, less when its thread is asked to stop (currentThreadStop), and then leaves the
// call to finish on the call thread. A call must therefore own everything it touches (copies,
// shared pointers): it may outlive the wait, the object that made it, even its caller. A call
// whose waiter left before it began is skipped.
//
// Nobody ever waits for the thread itself to end: it ends on its own once its owner has let
// go and what was posted has run. So the last owner may let go anywhere, on the call thread
// too (a call holding the object that owns it), and never waits for a call stuck inside the
// library. PcpCalls.h gives each host context a thread of its own.
class CallThread {
public:
    CallThread();
    // Lets the thread run what was posted so far and end; does not wait for it.
    ~CallThread();
    CallThread(const CallThread&) = delete;
    CallThread& operator=(const CallThread&) = delete;

    // Runs `call` on the thread; true once it has run, false when the wait ended first.
    bool run(std::function<void()> call, std::chrono::milliseconds bound);
    // Runs `call` on the thread, later, without waiting for it.
    void post(std::function<void()> call);

private:
    struct Queue;
    std::shared_ptr<Queue> queue_;  // shared with the thread, which outlives this object
};

}  // namespace velkaro::perf
