#pragma once

#include <sys/types.h>

namespace velkaro::test {

// This process's id of the calling thread, as /proc/self/task names it.
pid_t threadId();

// Waits in real time (at most 10 s) until thread `tid` of this process sleeps in poll()
// or ppoll(), so that a test can wake a wait it knows has begun. False when it never does.
bool waitUntilPolling(pid_t tid);

}  // namespace velkaro::test
