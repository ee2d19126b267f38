#include "platform/net/SocketWait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>

namespace velkaro::net {

namespace {

using Steady = std::chrono::steady_clock;

int pollTimeout(Steady::time_point deadline) {
    // Rounded up, so that a wait never ends before its limit.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now()).count();
    if (left <= 0) {
        return 0;
    }
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// An eventfd that becomes readable once `stop` is asked to stop, for as long as the
// object lives, so that a poll() beside a socket wakes at once. The callback is removed
// (and waited for, should it be running) before the descriptor is closed.
class StopWake {
public:
    explicit StopWake(const std::stop_token& stop)
        : fd_{stop.stop_possible() ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1},
          callback_(stop, Signal{fd_.fd}) {}
    [[nodiscard]] int fd() const { return fd_.fd; }

private:
    struct Descriptor {
        int fd;
        ~Descriptor() {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    };
    struct Signal {
        int fd;
        void operator()() const noexcept {
            const std::uint64_t one = 1;
            if (fd >= 0 && ::write(fd, &one, sizeof one) < 0) {
                // Already signalled (the counter is full) or closing: either way it woke.
            }
        }
    };
    Descriptor fd_;
    std::stop_callback<Signal> callback_;
};

}  // namespace

Wait waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline,
             const std::stop_token& stop) {
    const StopWake wake(stop);
    // Without an eventfd (none left) a stop is still seen, a little later.
    const bool lookAgain = stop.stop_possible() && wake.fd() < 0;
    for (;;) {
        if (stop.stop_requested()) {
            return Wait::Stopped;
        }
        std::array<pollfd, 2> p{{{fd, events, 0}, {wake.fd(), POLLIN, 0}}};
        const int timeout = lookAgain ? std::min(pollTimeout(deadline), 50) : pollTimeout(deadline);
        const int rc = ::poll(p.data(), wake.fd() >= 0 ? 2 : 1, timeout);
        if (rc > 0 && p[0].revents != 0) {
            return Wait::Ready;
        }
        if (rc == 0 && Steady::now() >= deadline) {
            return Wait::Timeout;
        }
        if (rc < 0 && errno != EINTR) {
            return Wait::Failed;
        }
    }
}

}  // namespace velkaro::net
