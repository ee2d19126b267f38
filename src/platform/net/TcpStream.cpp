#include "platform/net/TcpStream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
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

// Waits until `fd` is ready for `events` or the deadline passes. Returns the revents,
// 0 on time-out, -1 on error (errno set).
int waitFor(int fd, short events, Steady::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, pollTimeout(deadline));
        if (rc > 0) {
            return p.revents;
        }
        if (rc == 0) {
            return 0;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

bool resolveIpv4(const std::string& host, in_addr& address, std::string& error) {
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) {
        return true;
    }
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
    : fd_(std::exchange(other.fd_, -1)), lastError_(std::move(other.lastError_)) {}

TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        lastError_ = std::move(other.lastError_);
    }
    return *this;
}

bool TcpStream::fail(std::string why) {
    lastError_ = std::move(why);
    return false;
}

bool TcpStream::connect(const std::string& host, int port, std::chrono::milliseconds timeout) {
    close();
    if (port < 1 || port > 65535) {
        return fail(fmt::format("port {} is outside 1 to 65535", port));
    }
    in_addr address{};
    std::string error;
    if (!resolveIpv4(host, address, error)) {
        return fail(error);
    }
    const auto deadline = Steady::now() + timeout;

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
    const int ready = waitFor(fd_, POLLOUT, deadline);
    if (ready <= 0) {
        const int err = ready == 0 ? ETIMEDOUT : errno;
        close();
        return fail(fmt::format("cannot connect to {}:{}: {}", host, port, errnoText(err)));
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
            const int ready = waitFor(fd_, POLLOUT, Steady::now() + stallTimeout);
            if (ready == 0) {
                return fail("the server stopped taking data");
            }
            if (ready < 0) {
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
        const int ready = waitFor(fd_, POLLIN, deadline);
        if (ready == 0) {
            fail("no reply from the server in time");
            return ReadResult::Timeout;
        }
        if (ready < 0) {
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
