// The event log written by real processes: ten starting one log at the same moment, and
// one that runs out of disk on a small tmpfs of a private mount namespace.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "records/EventLog.h"
#include "support/Subprocess.h"
#include "support/TempDir.h"

extern char** environ;

namespace velkaro {
namespace {

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t pos = text.find(what); pos != std::string::npos;
         pos = text.find(what, pos + 1)) {
        ++n;
    }
    return n;
}

// Starts `writers` processes that each write one event to `log` as soon as their standard
// input ends, ends it for all of them at once, and waits for them.
bool startTogether(const std::string& log, int writers) {
    int gate[2];
    if (::pipe2(gate, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, gate[0], STDIN_FILENO);
    std::string program = VELKARO_EVENT_LOG_WRITER;
    std::string mode = "race";
    std::string file = log;
    char* argv[] = {program.data(), mode.data(), file.data(), nullptr};
    std::vector<pid_t> children;
    for (int i = 0; i < writers; ++i) {
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) == 0) {
            children.push_back(pid);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(gate[0]);
    ::close(gate[1]);  // every writer sees the end of its input now
    bool allWrote = children.size() == static_cast<std::size_t>(writers);
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        allWrote = allWrote && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return allWrote;
}

TEST(EventLogProcesses, TenProcessesStartingOneLogWriteOneHeader) {
    constexpr int kRounds = 100;
    constexpr int kWriters = 10;
    test::TempDir dir;
    for (int round = 0; round < kRounds; ++round) {
        const std::string log = (dir / ("events-" + std::to_string(round) + ".log")).string();
        if (round % 2 == 1) {
            test::writeFile(log, "");  // an empty log as well as a missing one
        }
        ASSERT_TRUE(startTogether(log, kWriters)) << "round " << round;
        const std::string text = test::readFile(log);
        ASSERT_EQ(count(text, "Velkaro [LOGVERSION 1.0]"), 1U) << "round " << round << "\n" << text;
        EXPECT_EQ(text.rfind(EventLog::kHeader, 0), 0U) << "round " << round;
        EXPECT_EQ(count(text, " : I : Log started\r\n"), static_cast<std::size_t>(kWriters))
            << "round " << round;
    }
}

TEST(EventLogProcesses, AFullDiskLeavesNoPartOfALine) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root: mounts a 16 kB tmpfs in a private mount namespace";
    }
    test::TempDir dir;
    const std::string folder = dir.path().string();
    // One page of filler, so that freeing it afterwards makes room for the last event.
    const std::string script = "mount -t tmpfs -o size=16k velkaro-full '" + folder +
                               "' && head -c 4096 /dev/zero >'" + folder + "/filler' && '" +
                               VELKARO_EVENT_LOG_WRITER + "' fill '" + folder + "/events.log' '" +
                               folder + "/filler' && cat '" + folder + "/events.log'";
    const test::ProcessResult r =
        test::runProcess({"/usr/bin/unshare", "-m", "/bin/sh", "-c", script});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // Each failed event showed the message box; the event after it was written whole.
    const std::string summary = "failed 3\nprompts 3\nlast 1\n";
    EXPECT_EQ(r.out.substr(0, summary.size()), summary);
    const std::string text = r.out.substr(r.out.find('\n', r.out.find("last ")) + 1);
    ASSERT_EQ(text.rfind(EventLog::kHeader, 0), 0U) << text.substr(0, 200);
    const std::regex eventLine(
        R"(\d{4} \d\d \d\d : \d\d \d\d \d\d : I : (event \d+ x{90}|written once there was room again))");
    std::size_t lines = 0;
    std::size_t pos = EventLog::kHeader.size();
    std::string last;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos) << "a torn last line: " << text.substr(pos);
        last = text.substr(pos, end - pos);
        EXPECT_TRUE(std::regex_match(last, eventLine)) << "line " << lines << ": " << last;
        ++lines;
        pos = end + 2;
    }
    EXPECT_GT(lines, 20U) << "the disk filled before any event was written";
    EXPECT_THAT(last, testing::EndsWith(" : I : written once there was room again"));
}

}  // namespace
}  // namespace velkaro
