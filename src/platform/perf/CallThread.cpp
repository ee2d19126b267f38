#include "platform/perf/CallThread.h"

#include <memory>

#include "platform/time/ThreadStop.h"

namespace velkaro::perf {

namespace {

// One call's hand-over between its waiter and the call thread.
struct Waiter {
    std::mutex mutex;
    std::condition_variable_any ran;
    bool done = false;
    bool left = false;  // the waiter gave up
};

}  // namespace

CallThread::CallThread() : thread_([this](std::stop_token stop) { serve(stop); }) {}

CallThread::~CallThread() {
    thread_.request_stop();  // wakes serve(), which runs what is left and ends
}

CallThread& CallThread::pcp() {
    static CallThread* const thread = new CallThread;
    return *thread;
}

void CallThread::post(std::function<void()> call) {
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    posted_.notify_one();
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
    waiter->left = !done;
    return done;
}

void CallThread::serve(std::stop_token stop) {
    for (;;) {
        std::function<void()> call;
        {
            std::unique_lock lock(mutex_);
            posted_.wait(lock, stop, [&] { return !calls_.empty(); });
            if (calls_.empty()) return;  // asked to stop with nothing left to run
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        call();
    }
}

}  // namespace velkaro::perf
