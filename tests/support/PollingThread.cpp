#include "support/PollingThread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace velkaro::test {

pid_t threadId() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

bool waitUntilPolling(pid_t tid) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::string file = "/proc/self/task/" + std::to_string(tid) + "/syscall";
    while (std::chrono::steady_clock::now() < end) {
        // The first field is the number of the system call the thread is blocked in.
        std::ifstream in(file);
        long number = -1;
        if (in >> number && (number == SYS_poll || number == SYS_ppoll)) {
            return true;
        }
        std::this_thread::yield();
    }
    return false;
}

}  // namespace velkaro::test
