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
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/net/SocketWait.h"
#include "platform/net/TlsChannel.h"

namespace velkaro::net {

namespace {

using Steady = std::chrono::steady_clock;

std::string errnoText(int error) {
    char buffer[256] = {};
    // The GNU strerror_r returns the text, which may or may not be in `buffer`.
    return strerror_r(error, buffer, sizeof buffer);
}

constexpr std::string_view kStopped = "stopped";

short eventsFor(TlsChannel::Step step) {
    return step == TlsChannel::Step::WantWrite ? POLLOUT : POLLIN;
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
      tls_(std::move(other.tls_)),
      stop_(std::move(other.stop_)),
      lastError_(std::move(other.lastError_)) {}

TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        tls_ = std::move(other.tls_);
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

Wait TcpStream::await(short events, Steady::time_point deadline, std::string_view late,
                      std::string_view what) {
    const Wait ready = waitFor(fd_, events, deadline, stop_);
    if (ready == Wait::Timeout) {
        fail(std::string(late));
    } else if (ready == Wait::Stopped) {
        fail(std::string(kStopped));
    } else if (ready == Wait::Failed) {
        fail(fmt::format("{} failed: {}", what, errnoText(errno)));
    }
    return ready;
}

bool TcpStream::startTls(const TlsOptions& options, std::chrono::milliseconds timeout) {
    if (fd_ < 0) {
        return fail("not connected");
    }
    if (tls_ != nullptr) {
        return fail("the connection is encrypted already");
    }
    if (stopped()) {
        return false;
    }
    std::string error;
    auto channel = TlsChannel::open(fd_, options, error);
    if (channel == nullptr) {
        return fail(error);
    }
    const auto deadline = Steady::now() + timeout;
    for (;;) {
        const TlsChannel::Step step = channel->handshake();
        if (step == TlsChannel::Step::Done) {
            break;
        }
        if (step == TlsChannel::Step::Closed || step == TlsChannel::Step::Failed) {
            return fail(channel->error());
        }
        if (await(eventsFor(step), deadline, "no TLS handshake in time", "the TLS handshake") !=
            Wait::Ready) {
            return false;
        }
    }
    tls_ = std::move(channel);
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
        short awaited = POLLOUT;
        if (tls_ != nullptr) {
            std::size_t sent = 0;
            const TlsChannel::Step step = tls_->write(data, sent);
            if (step == TlsChannel::Step::Done) {
                data.remove_prefix(sent);
                continue;
            }
            if (step == TlsChannel::Step::Closed || step == TlsChannel::Step::Failed) {
                return fail(tls_->error());
            }
            awaited = eventsFor(step);
        } else {
            const ssize_t sent = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (sent > 0) {
                data.remove_prefix(static_cast<std::size_t>(sent));
                continue;
            }
            if (sent < 0 && errno == EINTR) {
                continue;
            }
            if (sent >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                return fail(fmt::format("send failed: {}", errnoText(errno)));
            }
        }
        if (await(awaited, Steady::now() + stallTimeout, "the server stopped taking data",
                  "send") != Wait::Ready) {
            return false;
        }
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
        short awaited = POLLIN;
        const std::optional<ReadResult> now = tls_ != nullptr
                                                  ? tlsReceive(buffer, want, out, awaited)
                                                  : plainReceive(buffer, want, out);
        if (now) {
            return *now;
        }
        // Readable, hung up or in error: the next receive tells which.
        switch (await(awaited, deadline, "no reply from the server in time", "waiting for data")) {
            case Wait::Ready:
                break;
            case Wait::Timeout:
                return ReadResult::Timeout;
            case Wait::Stopped:
                return ReadResult::Stopped;
            case Wait::Failed:
                return ReadResult::Error;
        }
    }
}

std::optional<ReadResult> TcpStream::plainReceive(char* buffer, std::size_t want,
                                                  std::string& out) {
    for (;;) {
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
        return std::nullopt;
    }
}

std::optional<ReadResult> TcpStream::tlsReceive(char* buffer, std::size_t want, std::string& out,
                                                short& awaited) {
    std::size_t got = 0;
    const TlsChannel::Step step = tls_->read(buffer, want, got);
    switch (step) {
        case TlsChannel::Step::Done:
            out.append(buffer, got);
            return ReadResult::Data;
        case TlsChannel::Step::Closed:
            fail(tls_->error());
            return ReadResult::Closed;
        case TlsChannel::Step::Failed:
            fail(tls_->error());
            return ReadResult::Error;
        case TlsChannel::Step::WantRead:
        case TlsChannel::Step::WantWrite:
            break;
    }
    awaited = eventsFor(step);
    return std::nullopt;
}

void TcpStream::close() {
    if (tls_ != nullptr) {
        tls_->shutdown();
        tls_.reset();
    }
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
