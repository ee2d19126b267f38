// A "pmcd" that accepts connections and never answers: libpcp alone would wait 10 s for its
// greeting, whatever PMCD_CONNECT_TIMEOUT says. The stated limits hold instead, and a
// program asked to stop meanwhile ends at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/perf/PcpSource.h"
#include "platform/time/ThreadStop.h"
#include "support/BackgroundProcess.h"
#include "support/Drive.h"
#include "support/LoopbackListener.h"
#include "support/Subprocess.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

// A TCP listener on a free loopback port that accepts every connection, keeps it open and
// never sends a byte.
class SilentPmcd {
public:
    SilentPmcd() {
        const test::LoopbackListener listener = test::listenOnLoopback();
        listener_ = listener.fd;
        if (listener_ < 0) return;
        port_ = listener.port;
        thread_ = std::jthread([this] {
            for (;;) {
                const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) return;  // the listener was shut down
                kept_.push_back(c);
                ++accepted_;
            }
        });
    }
    ~SilentPmcd() {
        ::shutdown(listener_, SHUT_RDWR);  // ends accept()
        thread_ = {};
        for (int c : kept_) ::close(c);
        ::close(listener_);
    }
    SilentPmcd(const SilentPmcd&) = delete;
    SilentPmcd& operator=(const SilentPmcd&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] int accepted() const { return accepted_.load(); }
    // The environment that sends libpcp here.
    [[nodiscard]] std::string portVariable() const { return "PMCD_PORT=" + std::to_string(port_); }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> kept_;  // written by the accepting thread only, until it is joined
    std::atomic<int> accepted_{0};
    std::jthread thread_;
};

class PcpSilentHost : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(pmcd_.port(), 0) << "no loopback listener"; }
    test::ProcessResult cli(const std::vector<std::string>& args,
                            const std::vector<std::string>& env) {
        std::vector<std::string> all{"--config-dir", dir_.path().string()};
        all.insert(all.end(), args.begin(), args.end());
        return test::runCli(all, env);
    }
    // A folder of its own for the single-instance lock, so that no other watch refuses it.
    std::string runtime() {
        std::filesystem::create_directories(dir_ / "runtime");
        return (dir_ / "runtime").string();
    }
    SilentPmcd pmcd_;
    test::TempDir dir_;
};

TEST_F(PcpSilentHost, SampleAndInfoGiveUpAfterTheConnectTimeOut) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"sample", "127.0.0.1", "--source", "pcp", "--count", "1"},
          {"info", "127.0.0.1", "--source", "pcp"}}) {
        const auto start = steady_clock::now();
        const test::ProcessResult r = cli(args, {pmcd_.portVariable(), "PMCD_CONNECT_TIMEOUT=1"});
        const auto took = steady_clock::now() - start;
        EXPECT_EQ(r.exitCode, 1) << args[0] << ": " << r.err;
        EXPECT_NE(r.err.find("Unable to connect to"), std::string::npos) << r.err;
        // 1 s and the program's own start and end, far from libpcp's 10 s.
        EXPECT_LT(took, seconds(4)) << args[0];
    }
    EXPECT_GE(pmcd_.accepted(), 2) << "both reached the silent pmcd";
}

TEST_F(PcpSilentHost, TheDefaultConnectTimeOutIsThreeSeconds) {
    const auto start = steady_clock::now();
    const test::ProcessResult r =
        cli({"sample", "127.0.0.1", "--source", "pcp", "--count", "1"}, {pmcd_.portVariable()});
    const auto took = steady_clock::now() - start;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_GE(took, milliseconds(2900));
    EXPECT_LT(took, seconds(6));
}

TEST_F(PcpSilentHost, WatchEndsOnSigtermWhileConnecting) {
    test::BackgroundProcess watch(
        test::cliArgv(
            {"--config-dir", dir_.path().string(), "watch", "127.0.0.1", "--source", "pcp"}),
        {pmcd_.portVariable(), "PMCD_CONNECT_TIMEOUT=60", "XDG_RUNTIME_DIR=" + runtime()},
        dir_.path(), "watch");
    ASSERT_TRUE(watch.started());
    // Once it has connected, it waits for a greeting that never comes.
    ASSERT_TRUE(test::waitUntil([&] { return pmcd_.accepted() >= 1; })) << watch.err();
    const test::BackgroundProcess::Ended ended = watch.stop(SIGTERM);
    EXPECT_EQ(ended.exitCode, 0) << watch.err();
    // Far inside the 60 s connect wait; loose, since a sanitizer build's exit alone can take
    // a second when the machine is busy with the rest of the suite.
    EXPECT_LE(ended.after, milliseconds(5000));
    EXPECT_NE(watch.out().find("I : Log ended"), std::string::npos) << watch.out();
    // A connection given up for the stop is no problem of the host's.
    EXPECT_EQ(watch.out().find(" P : "), std::string::npos) << watch.out();
    EXPECT_EQ(watch.err().find("Unable to connect"), std::string::npos) << watch.err();
}

TEST_F(PcpSilentHost, AThreadAskedToStopLeavesTheConnectionToFinishAlone) {
    // The port in the host's name: libpcp reads PMCD_PORT only once in a process.
    const std::string silent = "127.0.0.1:" + std::to_string(pmcd_.port());
    ::setenv("PMCD_CONNECT_TIMEOUT", "60", 1);
    auto source = std::make_unique<perf::PcpSource>();
    std::atomic<perf::Status> status{perf::kSuccess};
    std::jthread monitor([&](std::stop_token stop) {
        const ThreadStopScope scope(stop);
        status = source->connectMachine(silent);
    });
    ASSERT_TRUE(test::waitUntil([&] { return pmcd_.accepted() >= 1; }));
    const auto start = steady_clock::now();
    monitor.request_stop();
    monitor.join();
    EXPECT_LT(steady_clock::now() - start, milliseconds(500));
    EXPECT_EQ(status.load(), perf::PDH_CANNOT_CONNECT_MACHINE);
    // The source goes while libpcp still waits inside the call it left; the call owns what
    // it touches, and a new source starts afresh.
    source.reset();
    ::setenv("PMCD_CONNECT_TIMEOUT", "1", 1);  // the new source's own wait
    perf::PcpSource again;
    EXPECT_EQ(again.connectMachine(silent), perf::PDH_CANNOT_CONNECT_MACHINE);
}

}  // namespace
}  // namespace velkaro
