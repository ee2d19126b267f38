/*
 * Checks what becomes of a call handed to a CallThread when its caller waits it out, runs out of
 * time or is asked to stop. Calls run one after another on a separate thread, so a Gate inside one
 * call holds up those behind it. A ThreadStopScope gives the calling thread the stop token that
 * ends its wait. State used by a call that may outlive its caller is held by shared_ptr.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/perf/CallThread.h"
#include "platform/time/ThreadStop.h"
#include "support/Gate.h"

namespace velkaro::perf {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

using test::Gate;

TEST(CallThread, ACallThatReturnsInTimeHasRun) {
    CallThread calls;
    int result = 0;
    EXPECT_TRUE(calls.run([&] { result = 42; }, hours(1)));
    EXPECT_EQ(result, 42);
}

// The lambda captures its pointers by value, so the vector survives the return of the caller's
// frame that created it.
TEST(CallThread, AStuckCallIsLeftToFinishOnItsOwnAndKeepsWhatItOwns) {
    CallThread calls;
    auto gate = std::make_shared<Gate>();
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::atomic<int> outcome{-1};
    std::jthread caller([&](std::stop_token stop) {
        const ThreadStopScope scope(stop);
        auto owned = std::make_shared<std::vector<int>>(1000, 7);
        const bool ran = calls.run(
            [gate, started, finished, owned] {
                *started = true;
                gate->pass();
                (*owned)[999] = 8;  // still its own after its caller has gone
                *finished = true;
            },
            hours(1));
        outcome = ran ? 1 : 0;
    });
    while (!started->load()) std::this_thread::yield();
    // The call has begun by now, so this stop leaves a running call behind rather than one still
    // queued.
    caller.request_stop();
    caller.join();
    EXPECT_EQ(outcome.load(), 0);
    EXPECT_FALSE(finished->load());
    gate->open();
    // This call queues behind the stuck one, so its return proves that the earlier one has
    // finished.
    EXPECT_TRUE(calls.run([] {}, hours(1))) << "later calls run once the stuck one is done";
    EXPECT_TRUE(finished->load());
}

TEST(CallThread, AThreadAskedToStopLeavesItsWaitAtOnce) {
    CallThread calls;
    auto gate = std::make_shared<Gate>();
    std::atomic<int> outcome{-1};
    std::atomic<bool> waiting{false};
    std::jthread caller([&](std::stop_token stop) {
        const ThreadStopScope scope(stop);
        // Set just before the wait, so the stop may arrive before or during run(); the outcome
        // must be 0 either way.
        waiting = true;
        outcome = calls.run([gate] { gate->pass(); }, hours(1)) ? 1 : 0;
    });
    while (!waiting) std::this_thread::yield();
    caller.request_stop();
    caller.join();  // long before the hour the call may take
    EXPECT_EQ(outcome.load(), 0);
    gate->open();
}

TEST(CallThread, ACallWhoseWaiterLeftBeforeItBeganIsSkipped) {
    CallThread calls;
    auto gate = std::make_shared<Gate>();
    calls.post([gate] { gate->pass(); });  // holds the thread
    auto ran = std::make_shared<std::atomic<bool>>(false);
    // The thread is still held at the gate, so the millisecond passes before this call can begin.
    EXPECT_FALSE(calls.run([ran] { *ran = true; }, milliseconds(1))) << "the wait's bound";
    gate->open();
    EXPECT_TRUE(calls.run([] {}, hours(1)));
    // The empty call queued after it has run, so the skipped one had its turn and was passed over.
    EXPECT_FALSE(ran->load());
}

// Scopes nest: leaving the inner one brings back the outer token, which nobody has stopped, and
// leaving the outer one brings back a token that can't be stopped.
TEST(ThreadStopScope, SetsTheThreadsTokenForItsLifetime) {
    EXPECT_FALSE(currentThreadStop().stop_possible());
    std::stop_source outer, inner;
    {
        const ThreadStopScope a(outer.get_token());
        {
            const ThreadStopScope b(inner.get_token());
            inner.request_stop();
            EXPECT_TRUE(currentThreadStop().stop_requested());
        }
        EXPECT_FALSE(currentThreadStop().stop_requested());
        EXPECT_TRUE(currentThreadStop().stop_possible());
    }
    EXPECT_FALSE(currentThreadStop().stop_possible());
}

}  // namespace
}  // namespace velkaro::perf
