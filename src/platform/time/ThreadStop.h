#pragma once

#include <stop_token>

namespace velkaro {

// The stop token of the work the calling thread is doing, for waits deep inside calls whose
// signature has no room for one (the counter operations of perf::Source). A worker sets its
// token for as long as it runs; a thread that set none is never asked to stop.
class ThreadStopScope {
public:
    explicit ThreadStopScope(std::stop_token stop);
    ~ThreadStopScope();  // the token set before comes back
    ThreadStopScope(const ThreadStopScope&) = delete;
    ThreadStopScope& operator=(const ThreadStopScope&) = delete;

private:
    std::stop_token previous_;
};

// The token the calling thread's scope set, or one that never stops.
std::stop_token currentThreadStop();

}  // namespace velkaro
