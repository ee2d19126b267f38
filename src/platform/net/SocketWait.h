#pragma once

#include <chrono>
#include <stop_token>

namespace velkaro::net {

enum class Wait { Ready, Timeout, Stopped, Failed };

// Waits until `fd` is ready for `events` (poll's POLLIN, POLLOUT), the deadline passes or
// `stop` is asked to stop, whichever comes first: a stop wakes the wait at once. On
// Failed errno tells why.
Wait waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline,
             const std::stop_token& stop);

}  // namespace velkaro::net
