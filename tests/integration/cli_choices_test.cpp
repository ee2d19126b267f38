// velkaro-cli choosing what to watch on this machine (--cpu, --disk, --net, instances), and
// the input it refuses.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "support/BackgroundProcess.h"
#include "support/Drive.h"
#include "support/LoopbackListener.h"
#include "support/Subprocess.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using testing::HasSubstr;

// Bytes going round the loopback interface while it lives: a client writing to a server
// on 127.0.0.1 as fast as the server reads.
class LoopbackTraffic {
public:
    // Sets up both ends on one thread. That works because the kernel completes a connection to a
    // listening socket before it is accepted, so connect does not wait for accept4.
    LoopbackTraffic() {
        const test::LoopbackListener listener = test::listenOnLoopback(1);
        // Leaves both descriptors at -1 and starts no thread; flowing() then reports false.
        if (listener.fd < 0) return;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(listener.port));
        sender_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(sender_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            // Close-on-exec on both ends keeps the programs started by the tests from inheriting
            // the connection.
            receiver_ = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        }
        ::close(listener.fd);
        // The threads start last, when both descriptors have their final values, so they can read
        // them without a lock.
        reader_ = std::jthread([this](std::stop_token stop) { drain(stop); });
        writer_ = std::jthread([this](std::stop_token stop) { fill(stop); });
    }
    ~LoopbackTraffic() {
        // A stop request alone does not wake a thread blocked in send or recv; shutting the
        // sockets down does. The descriptors are closed only after both threads have ended, as a
        // number freed earlier could be given to another file while still in use.
        writer_.request_stop();
        reader_.request_stop();
        ::shutdown(sender_, SHUT_RDWR);
        ::shutdown(receiver_, SHUT_RDWR);
        // Assigning an empty jthread joins the old one, so both threads are finished after these
        // two lines.
        writer_ = {};
        reader_ = {};
        ::close(sender_);
        ::close(receiver_);
    }
    // A copy would close the same descriptors a second time.
    LoopbackTraffic(const LoopbackTraffic&) = delete;
    LoopbackTraffic& operator=(const LoopbackTraffic&) = delete;
    [[nodiscard]] bool flowing() const { return receiver_ >= 0; }

private:
    // Blocks whenever the buffers are full, so the reader sets the pace. MSG_NOSIGNAL turns
    // writing to a closed connection into an error return, where SIGPIPE would end the whole test
    // program.
    void fill(std::stop_token stop) const {
        const std::vector<char> block(64 * 1024, 'x');
        while (!stop.stop_requested() &&
               ::send(sender_, block.data(), block.size(), MSG_NOSIGNAL) > 0) {
        }
    }
    // Ends on 0, which recv gives after the shutdown, or on an error such as a descriptor of -1.
    void drain(std::stop_token stop) const {
        std::vector<char> block(64 * 1024);
        while (!stop.stop_requested() && ::recv(receiver_, block.data(), block.size(), 0) > 0) {
        }
    }

    int sender_ = -1;
    int receiver_ = -1;
    std::jthread reader_;
    std::jthread writer_;
};

class CliChoicesTest : public ::testing::Test {
protected:
    // Takes the arguments by value because it puts the configuration directory in front of them.
    // Both that and the runtime directory lie in the test's own temporary directory, apart from
    // the user's.
    test::ProcessResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--config-dir", dir_.path().string()});
        return test::runCli(args, {"XDG_RUNTIME_DIR=" + runtime()});
    }
    // May be called for every run: create_directories accepts a directory that already exists.
    std::string runtime() {
        std::filesystem::create_directories(dir_ / "runtime");
        return (dir_ / "runtime").string();
    }
    test::TempDir dir_;
};

TEST_F(CliChoicesTest, InstancesListsWhatTheBoxesOfferAndTheLoopback) {
    const test::ProcessResult r = cli({"instances", "localhost", "--format", "json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    // Just "All" is expected here, since the other names depend on the machine running the test.
    for (const char* box : {"cpu", "disk"}) {
        const auto names = j[box].get<std::vector<std::string>>();
        EXPECT_THAT(names, testing::Contains("All")) << box;
    }
    // The loopback is listed here although networkList leaves it out of a host's stored adapters.
    EXPECT_THAT(j["net"].get<std::vector<std::string>>(), testing::Contains("lo (Loopback)"));
    // The same content in the default text form, where each line begins with its box.
    const test::ProcessResult text = cli({"instances", "localhost"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("cpu   All\n"));
    EXPECT_THAT(text.out, HasSubstr("net   lo (Loopback)\n"));
}

TEST_F(CliChoicesTest, ALoopbackTransferShowsOnTheLoopbackChosenByName) {
    // Has to outlive the sample below, which measures the bytes that pass during its one-second
    // interval.
    LoopbackTraffic traffic;
    // Without a connection the counters could stay at 0, and the failure would wrongly point at
    // the sampling.
    ASSERT_TRUE(traffic.flowing());
    const test::ProcessResult r =
        cli({"sample", "localhost", "--source", "procfs", "--net", "LO (loopback)", "--interval",
             "1", "--count", "1", "--format", "json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    // Loopback bytes are both sent and received on the same interface, so the one transfer must
    // show in both values.
    EXPECT_GT(j["NETRECEIVE"].get<int>(), 0) << r.out;
    EXPECT_GT(j["NETSEND"].get<int>(), 0) << r.out;
}

TEST_F(CliChoicesTest, InfoTellsTheInstancesChosen) {
    // "all" is typed in lower case but reported as "All": the output gives the host's own
    // spelling, not the user's.
    const test::ProcessResult r =
        cli({"info", "localhost", "--cpu", "all", "--net", "lo (Loopback)"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Processor:  All\n"));
    EXPECT_THAT(r.out, HasSubstr("Network:    lo (Loopback)\n"));
    EXPECT_THAT(r.out, HasSubstr("Disk:       All\n")) << "unchosen, the box's own choice";
}

TEST_F(CliChoicesTest, AnInstanceTheHostLacksIsRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // One case for each kind of instance, each through a different command. The first also pins
    // the hint that tells the user how to list the valid names.
    const Case cases[] = {
        {{"sample", "localhost", "--count", "1", "--cpu", "4096"},
         "localhost has no processor \"4096\" (velkaro-cli instances localhost lists them)"},
        {{"info", "localhost", "--disk", "9 sdz"}, "localhost has no disk \"9 sdz\""},
        {{"watch", "localhost", "--net", "no-such-nic0"},
         "localhost has no network interface \"no-such-nic0\""},
    };
    for (const Case& c : cases) {
        const test::ProcessResult r = cli(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0] << ": " << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args[0];
        // A refusal has to come before any sampling, not after a first line of values.
        EXPECT_EQ(r.out.find("cpu "), std::string::npos) << "no sample shown: " << r.out;
    }
}

TEST_F(CliChoicesTest, BadInputIsRefusedWithAClearMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each row has at least two arguments, which the failure texts below rely on when they print
    // args[1]. An empty host, metric or interface name is refused with a message of its own, and
    // is not taken as if the option were absent.
    const Case cases[] = {
        {{"sample", ""}, "HOST is empty"},
        {{"top", ""}, "HOST is empty"},
        {{"info", ""}, "HOST is empty"},
        {{"instances", ""}, "HOST is empty"},
        {{"watch", ""}, "HOST is empty"},
        {{"sample", "localhost", "--count", "-1"}, "--count: N is 0 (until ^C) or more"},
        {{"top", "localhost", "--metric", ""}, "--metric: the metric is empty"},
        {{"top", "localhost", "--metric", "Bogus"}, "no Top 10 item begins with \"Bogus\""},
        {{"sample", "localhost", "--net", ""}, "the name is empty"},
    };
    for (const Case& c : cases) {
        const test::ProcessResult r = cli(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0] << " " << c.args[1];
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args[0] << " " << c.args[1];
        // Stricter than the test above: nothing at all may reach standard output, so a script
        // reading it gets no partial data.
        EXPECT_EQ(r.out, "") << c.args[0] << " " << c.args[1];
    }
}

TEST_F(CliChoicesTest, TopTakesTheBeginningOfAnItem) {
    // "memory p" matches without regard to case and only needs to be a beginning; the output then
    // names the item in full.
    const test::ProcessResult r =
        cli({"top", "localhost", "--metric", "memory p", "--format", "json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["metric"], "Memory Peak (kB)");
}

}  // namespace
}  // namespace velkaro
