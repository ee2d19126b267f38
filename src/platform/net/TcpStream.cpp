#include "platform/net/TcpStream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace velkaro::net {

namespace {

using Steady = std::chrono::steady_clock;

std::string errnoText(int error) {
    char buffer[256] = {};
    // The GNU strerror_r returns the text, which may or may not be in `buffer`.
    return strerror_r(error, buffer, sizeof buffer);
}

int pollTimeout(Steady::time_point deadline) {
    // Rounded up, so that a wait never ends before its limit.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now()).count();
    if (left <= 0) {
        return 0;
    }
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

constexpr std::string_view kStopped = "stopped";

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

enum class Wait { Ready, Timeout, Stopped, Failed };

// Waits until `fd` is ready for `events`, the deadline passes or `stop` is asked to stop.
// On Failed errno tells why.
Wait waitFor(int fd, short events, Steady::time_point deadline, const std::stop_token& stop) {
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

bool lookUpIpv4(const std::string& host, in_addr& address, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        error = fmt::format("cannot find the address of {}: {}", host,
                            rc != 0 ? gai_strerror(rc) : "no address");
        return false;
    }
    sockaddr_in first{};
    std::memcpy(&first, found->ai_addr, sizeof first);
    address = first.sin_addr;
    freeaddrinfo(found);
    return true;
}

// One look-up, shared by the thread that makes it and the one that waits for it.
struct Lookup {
    std::mutex mutex;
    std::condition_variable_any finished;
    bool done = false;
    bool found = false;
    in_addr address{};
    std::string error;
};

// A name look-up cannot be interrupted, so it runs on a thread of its own: the caller
// waits for it until the deadline or a stop, and a look-up still running then is left to
// finish by itself (it owns its share of the result).
bool resolveIpv4(const std::string& host, in_addr& address, std::string& error,
                 Steady::time_point deadline, const std::stop_token& stop) {
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) {
        return true;
    }
    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, host] {
            in_addr found{};
            std::string why;
            const bool ok = lookUpIpv4(host, found, why);
            std::lock_guard lock(lookup->mutex);
            lookup->found = ok;
            lookup->address = found;
            lookup->error = std::move(why);
            lookup->done = true;
            lookup->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return lookUpIpv4(host, address, error);  // no thread to be had: look up here
    }
    std::unique_lock lock(lookup->mutex);
    if (!lookup->finished.wait_until(lock, stop, deadline, [&] { return lookup->done; })) {
        error = stop.stop_requested()
                    ? std::string(kStopped)
                    : fmt::format("cannot find the address of {}: {}", host, "no answer in time");
        return false;
    }
    address = lookup->address;
    error = lookup->error;
    return lookup->found;
}

}  // namespace

TcpStream::TcpStream(int fd) : fd_(fd) {
    if (fd_ >= 0) {
        const int flags = ::fcntl(fd_, F_GETFL, 0);
        ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    }
}

TcpStream::~TcpStream() {
    close();
}

TcpStream::TcpStream(TcpStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      stop_(std::move(other.stop_)),
      lastError_(std::move(other.lastError_)) {}

TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        stop_ = std::move(other.stop_);
        lastError_ = std::move(other.lastError_);
    }
    return *this;
}

bool TcpStream::fail(std::string why) {
    lastError_ = std::move(why);
    return false;
}

bool TcpStream::stopped() {
    if (!stop_.stop_requested()) {
        return false;
    }
    lastError_ = kStopped;
    return true;
}

bool TcpStream::connect(const std::string& host, int port, std::chrono::milliseconds timeout) {
    close();
    if (port < 1 || port > 65535) {
        return fail(fmt::format("port {} is outside 1 to 65535", port));
    }
    if (stopped()) {
        return false;
    }
    const auto deadline = Steady::now() + timeout;
    in_addr address{};
    std::string error;
    if (!resolveIpv4(host, address, error, deadline, stop_)) {
        return fail(error);
    }

    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        return fail(fmt::format("cannot open a socket: {}", errnoText(errno)));
    }
    // Commands are small and each waits for its reply; Nagle would only add delay.
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(port));
    peer.sin_addr = address;
    const auto* peerAddress = reinterpret_cast<const sockaddr*>(&peer);
    if (::connect(fd_, peerAddress, sizeof peer) != 0 && errno != EINPROGRESS) {
        const int err = errno;
        close();
        return fail(fmt::format("cannot connect to {}:{}: {}", host, port, errnoText(err)));
    }
    const Wait ready = waitFor(fd_, POLLOUT, deadline, stop_);
    if (ready != Wait::Ready) {
        const int err = ready == Wait::Timeout ? ETIMEDOUT : errno;
        close();
        return ready == Wait::Stopped
                   ? fail(std::string(kStopped))
                   : fail(fmt::format("cannot connect to {}:{}: {}", host, port, errnoText(err)));
    }
    int soError = 0;
    socklen_t length = sizeof soError;
    ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &length);
    if (soError != 0) {
        close();
        return fail(fmt::format("cannot connect to {}:{}: {}", host, port, errnoText(soError)));
    }
    lastError_.clear();
    return true;
}

bool TcpStream::sendAll(std::string_view data, std::chrono::milliseconds stallTimeout) {
    if (fd_ < 0) {
        return fail("not connected");
    }
    if (stopped()) {
        return false;
    }
    while (!data.empty()) {
        const ssize_t sent = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            data.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const Wait ready = waitFor(fd_, POLLOUT, Steady::now() + stallTimeout, stop_);
            if (ready == Wait::Timeout) {
                return fail("the server stopped taking data");
            }
            if (ready == Wait::Stopped) {
                return fail(std::string(kStopped));
            }
            if (ready == Wait::Failed) {
                return fail(fmt::format("send failed: {}", errnoText(errno)));
            }
            continue;
        }
        return fail(fmt::format("send failed: {}", errnoText(errno)));
    }
    return true;
}

ReadResult TcpStream::receiveSome(std::string& out, std::size_t maxBytes,
                                  std::chrono::milliseconds timeout) {
    if (fd_ < 0) {
        fail("not connected");
        return ReadResult::Error;
    }
    if (stopped()) {
        return ReadResult::Stopped;
    }
    const auto deadline = Steady::now() + timeout;
    char buffer[4096];
    for (;;) {
        const std::size_t want =
            maxBytes == 0 ? 1 : (maxBytes < sizeof buffer ? maxBytes : sizeof buffer);
        const ssize_t got = ::recv(fd_, buffer, want, 0);
        if (got > 0) {
            out.append(buffer, static_cast<std::size_t>(got));
            return ReadResult::Data;
        }
        if (got == 0) {
            fail("the server closed the connection");
            return ReadResult::Closed;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            fail(fmt::format("receive failed: {}", errnoText(errno)));
            return ReadResult::Error;
        }
        const Wait ready = waitFor(fd_, POLLIN, deadline, stop_);
        if (ready == Wait::Timeout) {
            fail("no reply from the server in time");
            return ReadResult::Timeout;
        }
        if (ready == Wait::Stopped) {
            fail(std::string(kStopped));
            return ReadResult::Stopped;
        }
        if (ready == Wait::Failed) {
            fail(fmt::format("waiting for data failed: {}", errnoText(errno)));
            return ReadResult::Error;
        }
        // Readable, hung up or in error: the next recv tells which.
    }
}

void TcpStream::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::string TcpStream::localAddress() const {
    if (fd_ < 0) {
        return {};
    }
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return {};
    }
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) == nullptr) {
        return {};
    }
    return text;
}

std::string localHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

}  // namespace velkaro::net
