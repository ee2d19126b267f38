#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

namespace velkaro::net {

enum class ReadResult { Data, Timeout, Closed, Stopped, Error };

// One TCP connection over IPv4. Every wait is bounded: looking up the name, connecting, a
// send that makes no progress, and waiting for data each take a time limit, and each also
// ends at once when the stop token given to stopOn() is asked to stop (the operation then
// fails with the reason "stopped"). Sends never raise SIGPIPE, so a peer that closed the
// connection makes a send fail instead of ending the process.
class TcpStream {
public:
    TcpStream() = default;
    // Takes ownership of a connected socket (for example one returned by accept()).
    explicit TcpStream(int fd);
    ~TcpStream();
    TcpStream(TcpStream&& other) noexcept;
    TcpStream& operator=(TcpStream&& other) noexcept;
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    // Every later wait also ends when `stop` is asked to stop.
    void stopOn(std::stop_token stop) { stop_ = std::move(stop); }

    // `host` is a dotted IPv4 address, used as it is, or a name, of which the first IPv4
    // address is used; the look-up counts towards `timeout`. Closes any earlier
    // connection first.
    bool connect(const std::string& host, int port, std::chrono::milliseconds timeout);

    // Sends all of `data`; fails when the connection breaks or when no byte could be
    // handed to the system for `stallTimeout`.
    bool sendAll(std::string_view data, std::chrono::milliseconds stallTimeout);

    // Waits up to `timeout` for data and appends what is there, at most `maxBytes`.
    ReadResult receiveSome(std::string& out, std::size_t maxBytes,
                           std::chrono::milliseconds timeout);

    void close();
    [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
    [[nodiscard]] int fd() const { return fd_; }

    // The local end's address in dotted form ("127.0.0.1"); empty when not connected.
    [[nodiscard]] std::string localAddress() const;

    // Why the last failed operation failed, in words ("Connection refused").
    [[nodiscard]] const std::string& lastError() const { return lastError_; }

private:
    bool fail(std::string why);
    // True, with the reason set, once the stop token is asked to stop.
    bool stopped();

    int fd_ = -1;
    std::stop_token stop_;
    std::string lastError_;
};

// The local computer's host name, as the system reports it; empty when it cannot.
std::string localHostName();

}  // namespace velkaro::net
