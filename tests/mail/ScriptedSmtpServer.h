#pragma once

// A mail server on 127.0.0.1 whose behaviour a test scripts: each accepted connection
// runs the script on a thread of the server, which can send, read lines, pause and close,
// so a test can play a correct server or a misbehaving one. Header-only, so the delivery
// benchmark can use it as its in-process sink.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net/TcpStream.h"

namespace velkaro::test {

using namespace std::chrono_literals;

class ServerSession {
public:
    explicit ServerSession(int fd) : stream_(fd) {}

    void send(std::string_view data) { stream_.sendAll(data, 5s); }

    // The next line from the client without its CR LF; nothing when the client closed or
    // stayed silent for `timeout`.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = 5s) {
        for (;;) {
            const auto end = buffer_.find("\r\n");
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                return line;
            }
            if (stream_.receiveSome(buffer_, 65536, timeout) != net::ReadResult::Data) {
                return std::nullopt;
            }
        }
    }

    // The message data after DATA, up to and without the terminating line ".", with the
    // leading dot of every stuffed line removed, as a server does.
    std::optional<std::string> readData() {
        std::string data;
        for (;;) {
            auto line = readLine();
            if (!line) {
                return std::nullopt;
            }
            if (*line == ".") {
                return data;
            }
            if (!line->empty() && (*line)[0] == '.') {
                line->erase(0, 1);
            }
            data += *line + "\r\n";
        }
    }

    // Waits for any bytes from the client, line or not (a TLS handshake's first record);
    // false when none came within `timeout`.
    bool receiveAny(std::chrono::milliseconds timeout = 5s) {
        if (!buffer_.empty()) {
            return true;
        }
        return stream_.receiveSome(buffer_, 65536, timeout) == net::ReadResult::Data;
    }

    // Waits until the client closes its end (or `timeout` passes).
    void waitForClose(std::chrono::milliseconds timeout = 5s) {
        std::string ignored;
        while (stream_.receiveSome(ignored, 65536, timeout) == net::ReadResult::Data) {
        }
    }

    // Closes with a reset, so that the client's next send fails at once.
    void reset() {
        const linger hard{1, 0};
        ::setsockopt(stream_.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        stream_.close();
    }

    void close() { stream_.close(); }

private:
    net::TcpStream stream_;
    std::string buffer_;
};

class ScriptedSmtpServer {
public:
    using Script = std::function<void(ServerSession&)>;

    // Runs `script` for every connection, each on a thread of its own.
    explicit ScriptedSmtpServer(Script script) : script_(std::move(script)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        auto* raw = reinterpret_cast<sockaddr*>(&address);
        if (::bind(listener_, raw, sizeof address) != 0 || ::listen(listener_, 64) != 0 ||
            ::getsockname(listener_, raw, &length) != 0) {
            throw std::runtime_error("cannot listen on loopback");
        }
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~ScriptedSmtpServer() {
        stop_ = true;
        acceptor_.join();
        for (auto& t : sessions_) {
            t.join();
        }
        ::close(listener_);
    }

    ScriptedSmtpServer(const ScriptedSmtpServer&) = delete;
    ScriptedSmtpServer& operator=(const ScriptedSmtpServer&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] int connections() const { return connections_.load(); }

    // Joins the sessions that have run, so what they recorded can be read.
    void finishSessions() {
        std::vector<std::thread> done;
        {
            std::lock_guard lock(sessionsMutex_);
            done.swap(sessions_);
        }
        for (auto& t : done) {
            t.join();
        }
    }

private:
    void acceptLoop() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            ++connections_;
            std::lock_guard lock(sessionsMutex_);
            sessions_.emplace_back([this, fd] {
                ServerSession session(fd);
                script_(session);
            });
        }
    }

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex sessionsMutex_;
    std::vector<std::thread> sessions_;
    std::thread acceptor_;
};

// What a well-behaved server saw of one session.
struct SmtpTranscript {
    std::vector<std::string> commands;  // every line outside DATA, in order
    std::vector<std::string> messages;  // the data of each message, unstuffed
};

// Plays a correct server: greets, accepts every command, takes the message and says
// goodbye. `record` collects what the client sent (guard it when sessions run at once).
inline void PlayCorrectServer(ServerSession& s, SmtpTranscript& record) {
    s.send("220 sink.test ESMTP ready\r\n");
    while (auto line = s.readLine()) {
        record.commands.push_back(*line);
        const std::string verb = line->substr(0, 4);
        if (verb == "HELO" || verb == "EHLO" || verb == "MAIL" || verb == "RCPT" ||
            verb == "RSET" || verb == "NOOP") {
            s.send("250 OK\r\n");
        } else if (verb == "DATA") {
            s.send("354 End data with <CR><LF>.<CR><LF>\r\n");
            auto data = s.readData();
            if (!data) {
                return;
            }
            record.messages.push_back(*data);
            s.send("250 OK queued\r\n");
        } else if (verb == "QUIT") {
            s.send("221 Bye\r\n");
            return;
        } else {
            s.send("500 Unknown command\r\n");
        }
    }
}

}  // namespace velkaro::test
