// The player against sound servers that are missing or do not answer: a clip is skipped
// without a hang, a stop ends the wait, and a server that failed is not asked again at
// every clip. Playing into a real server is tests/integration/sound_null_sink_test.cpp.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/sound/ClipIds.h"
#include "platform/sound/PulsePlayer.h"
#include "support/TempDir.h"

// libpulse (not built for ThreadSanitizer) makes some of its mutexes lazily on its event
// thread and publishes them through atomics the sanitizer cannot see, so their first
// lock from another thread looks like a race. Only that lock is excused.
extern "C" const char* __tsan_default_suppressions() {
    return "race:pa_mutex_lock\n";
}

namespace velkaro::sound {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// A server socket that accepts connections and never says a word.
class SilentServer {
public:
    SilentServer() : path_(dir_.path() / "native") {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = path_.string();
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                 ::listen(fd_, 8) == 0;
    }
    ~SilentServer() {
        for (const int peer : peers_) {
            ::close(peer);
        }
        ::close(fd_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    [[nodiscard]] bool bound() const { return bound_; }
    [[nodiscard]] std::string address() const { return "unix:" + path_.string(); }
    // Waits up to `limit` for the next connection; true when one came.
    bool accept(std::chrono::milliseconds limit) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) != 1) {
            return false;
        }
        const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) {
            return false;
        }
        peers_.push_back(peer);
        return true;
    }

private:
    test::TempDir dir_;
    std::filesystem::path path_;
    int fd_ = -1;
    bool bound_ = false;
    std::vector<int> peers_;
};

PulsePlayer::Options at(std::string server, std::chrono::milliseconds connectTimeout = 2s,
                        std::chrono::milliseconds retryAfter = 30s) {
    PulsePlayer::Options options;
    options.server = std::move(server);
    options.connectTimeout = connectTimeout;
    options.retryAfter = retryAfter;
    return options;
}

TEST(PulsePlayer, WithoutAServerAClipIsSkippedAtOnce) {
    test::TempDir dir;
    PulsePlayer player(at("unix:" + (dir.path() / "none").string()));
    const auto start = Steady::now();
    EXPECT_FALSE(player.playClip(kClipAttention, {}));
    EXPECT_FALSE(player.playClip(kClipWarning, {}));
    EXPECT_LT(Steady::now() - start, 2s);  // no connect time-out was waited for
}

TEST(PulsePlayer, AServerThatDoesNotAnswerIsGivenUpAfterTheTimeOutAndNotAskedAgain) {
    SilentServer server;
    ASSERT_TRUE(server.bound());
    PulsePlayer player(at(server.address(), 300ms, 1h));
    const auto start = Steady::now();
    EXPECT_FALSE(player.playClip(kClipAttention, {}));
    const auto waited = Steady::now() - start;
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 5s);
    EXPECT_TRUE(server.accept(0ms));  // the attempt reached the server
    EXPECT_FALSE(player.playClip(kClipResource, {}));
    EXPECT_FALSE(server.accept(200ms));  // the next clip did not try again
}

TEST(PulsePlayer, AStopEndsTheWaitForTheServer) {
    SilentServer server;
    ASSERT_TRUE(server.bound());
    PulsePlayer player(at(server.address(), 60s));
    std::stop_source stop;
    bool played = true;
    std::thread playing([&] { played = player.playClip(kClipAttention, stop.get_token()); });
    ASSERT_TRUE(server.accept(10s));  // the player waits for an answer now
    const auto asked = Steady::now();
    stop.request_stop();
    playing.join();
    EXPECT_LT(Steady::now() - asked, 500ms);
    EXPECT_FALSE(played);
}

TEST(PulsePlayer, AnUnknownClipIsNotPlayed) {
    test::TempDir dir;
    PulsePlayer player(at("unix:" + (dir.path() / "none").string()));
    EXPECT_FALSE(player.playClip(1, {}));
}

}  // namespace
}  // namespace velkaro::sound
