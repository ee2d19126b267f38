#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/net/TcpStream.h"
#include "support/PollingThread.h"

namespace velkaro::net {
namespace {

using namespace std::chrono_literals;

// A listening socket on 127.0.0.1 with a free port, accepting only when asked.
class Listener {
public:
    explicit Listener(int backlog = 16) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* raw = reinterpret_cast<sockaddr*>(&address);
        EXPECT_EQ(::bind(fd_, raw, sizeof address), 0);
        EXPECT_EQ(::listen(fd_, backlog), 0);
        EXPECT_EQ(::getsockname(fd_, raw, &length), 0);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd_); }
    [[nodiscard]] int port() const { return port_; }
    TcpStream accept() { return TcpStream(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)); }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(TcpStream, CarriesDataBothWays) {
    Listener listener;
    TcpStream client;
    ASSERT_TRUE(client.connect("127.0.0.1", listener.port(), 2s)) << client.lastError();
    EXPECT_EQ(client.localAddress(), "127.0.0.1");
    TcpStream server = listener.accept();
    ASSERT_TRUE(server.isOpen());

    std::string got;
    ASSERT_TRUE(client.sendAll("hello ", 2s));
    while (got.size() < 6) {
        ASSERT_EQ(server.receiveSome(got, 1 << 20, 2s), ReadResult::Data);
    }
    EXPECT_EQ(got, "hello ");

    std::string reply;
    EXPECT_EQ(client.receiveSome(reply, 100, 50ms), ReadResult::Timeout);
    ASSERT_TRUE(server.sendAll("world", 2s));
    EXPECT_EQ(client.receiveSome(reply, 100, 2s), ReadResult::Data);
    EXPECT_EQ(reply, "world");

    server.close();
    EXPECT_EQ(client.receiveSome(reply, 100, 2s), ReadResult::Closed);
}

TEST(TcpStream, SendToAPeerThatWentAwayFailsWithoutSignal) {
    // With SIGPIPE at its default action, a plain send would end this test program.
    const auto previous = std::signal(SIGPIPE, SIG_DFL);
    Listener listener;
    TcpStream client;
    ASSERT_TRUE(client.connect("127.0.0.1", listener.port(), 2s));
    {
        TcpStream server = listener.accept();
        const linger hard{1, 0};
        ::setsockopt(server.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    const std::string chunk(64 * 1024, 'x');
    bool failed = false;
    for (int i = 0; i < 100 && !failed; ++i) {
        failed = !client.sendAll(chunk, 2s);
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(client.lastError().empty());
    std::signal(SIGPIPE, previous);
}

TEST(TcpStream, ConnectFailuresAreBoundedAndExplained) {
    int closedPort = 0;
    {
        Listener gone;
        closedPort = gone.port();
    }
    TcpStream refused;
    EXPECT_FALSE(refused.connect("127.0.0.1", closedPort, 2s));
    EXPECT_NE(refused.lastError().find("refused"), std::string::npos) << refused.lastError();
    EXPECT_FALSE(refused.isOpen());

    TcpStream noName;
    EXPECT_FALSE(noName.connect("", 25, 2s));
    EXPECT_FALSE(noName.lastError().empty());

    TcpStream badPort;
    EXPECT_FALSE(badPort.connect("127.0.0.1", 70000, 2s));

    // A listener that never accepts, with its queue full: the kernel drops further
    // connection requests, so a connect must end at its own limit.
    Listener full(0);
    std::vector<std::unique_ptr<TcpStream>> queued;
    bool timedOut = false;
    for (int i = 0; i < 16 && !timedOut; ++i) {
        auto stream = std::make_unique<TcpStream>();
        const auto start = std::chrono::steady_clock::now();
        if (stream->connect("127.0.0.1", full.port(), 200ms)) {
            queued.push_back(std::move(stream));
            continue;
        }
        const auto took = std::chrono::steady_clock::now() - start;
        timedOut = true;
        EXPECT_GE(took, 200ms);
        EXPECT_LT(took, 2s);
        EXPECT_NE(stream->lastError().find("timed out"), std::string::npos) << stream->lastError();
    }
    EXPECT_TRUE(timedOut);
}

// Runs `operation` with a stop token on a thread of its own, asks it to stop once that
// thread sleeps in poll(), and returns what the operation returned; fails the test when
// it does not end within a second of the stop (its own limits are a minute).
template <typename Operation>
auto stoppedWhileWaiting(Operation operation) {
    std::stop_source stop;
    std::atomic<pid_t> waiter{0};
    auto result = std::async(std::launch::async, [&] {
        waiter = test::threadId();
        return operation(stop.get_token());
    });
    while (waiter.load() == 0) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(test::waitUntilPolling(waiter.load()));
    stop.request_stop();
    EXPECT_EQ(result.wait_for(1s), std::future_status::ready) << "the stop did not wake the wait";
    return result.get();
}

TEST(TcpStream, AStopEndsEveryWaitAtOnce) {
    Listener listener;
    {
        // Waiting for data from a server that says nothing.
        TcpStream client;
        ASSERT_TRUE(client.connect("127.0.0.1", listener.port(), 2s));
        TcpStream server = listener.accept();
        const ReadResult got = stoppedWhileWaiting([&](std::stop_token stop) {
            client.stopOn(std::move(stop));
            std::string data;
            return client.receiveSome(data, 100, 60s);
        });
        EXPECT_EQ(got, ReadResult::Stopped);
        EXPECT_EQ(client.lastError(), "stopped");
        std::string more;
        EXPECT_EQ(client.receiveSome(more, 100, 60s), ReadResult::Stopped) << "stays stopped";
    }
    {
        // Sending to a server that takes nothing, once the socket buffers are full.
        TcpStream client;
        ASSERT_TRUE(client.connect("127.0.0.1", listener.port(), 2s));
        TcpStream server = listener.accept();
        const std::string lots(64 * 1024 * 1024, 'x');
        const bool sent = stoppedWhileWaiting([&](std::stop_token stop) {
            client.stopOn(std::move(stop));
            return client.sendAll(lots, 60s);
        });
        EXPECT_FALSE(sent);
        EXPECT_EQ(client.lastError(), "stopped");
    }
    {
        // Connecting to a listener whose queue is full, so the request goes unanswered.
        Listener full(0);
        std::vector<std::unique_ptr<TcpStream>> queued;
        for (int i = 0; i < 16; ++i) {
            auto stream = std::make_unique<TcpStream>();
            if (!stream->connect("127.0.0.1", full.port(), 200ms)) {
                break;
            }
            queued.push_back(std::move(stream));
        }
        TcpStream client;
        const bool connected = stoppedWhileWaiting([&](std::stop_token stop) {
            client.stopOn(std::move(stop));
            return client.connect("127.0.0.1", full.port(), 60s);
        });
        EXPECT_FALSE(connected);
        EXPECT_EQ(client.lastError(), "stopped");
        EXPECT_FALSE(client.isOpen());
    }
}

}  // namespace
}  // namespace velkaro::net
