#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/perf/PcpSource.h"
#include "platform/perf/ProcfsReader.h"
#include "platform/perf/ProcfsSource.h"
#include "platform/perf/ProcfsStatFiles.h"
#include "support/FakeClock.h"

extern char** environ;

namespace velkaro::perf {
namespace {

constexpr std::size_t kChildren = 1100;

// Descriptors of this process numbered below 1024 and from 1024 on.
std::pair<int, int> openDescriptors() {
    int low = 0, high = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return {-1, -1};
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        (std::atoi(e->d_name) < procfs::kFirstKeptDescriptor ? low : high) += 1;
    }
    ::closedir(dir);
    return {low, high};
}

// 1,100 sleeping children for the whole suite, ended and reaped at its end.
class ManyProcesses : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char sleep[] = "sleep", seconds[] = "600";
        char* argv[] = {sleep, seconds, nullptr};
        for (std::size_t i = 0; i < kChildren; ++i) {
            pid_t pid = 0;
            if (::posix_spawn(&pid, "/bin/sleep", nullptr, nullptr, argv, environ) != 0) break;
            children().push_back(pid);
        }
    }
    static void TearDownTestSuite() {
        for (pid_t pid : children()) ::kill(pid, SIGKILL);
        for (pid_t pid : children()) ::waitpid(pid, nullptr, 0);
        children().clear();
    }
    static std::vector<pid_t>& children() {
        static std::vector<pid_t> pids;
        return pids;
    }
    void SetUp() override { ASSERT_EQ(children().size(), kChildren); }
};

// libpcp cannot use a socket numbered 1024 or above: with every stat file kept open, the
// same process must still sample a PCP host.
TEST_F(ManyProcesses, KeptStatFilesLeavePcpTheLowDescriptors) {
    FakeClock clock;
    const auto before = openDescriptors();
    ProcfsSource procfs(clock);
    QueryHandle query = 0;
    CounterHandle workingSet = 0;
    ASSERT_EQ(procfs.openQuery(query), kSuccess);
    // The total reads the stat file of every process.
    ASSERT_EQ(procfs.addCounter(query, "\\\\127.0.0.1\\Process(_Total)\\Working Set", workingSet),
              kSuccess);
    ASSERT_EQ(procfs.collectQueryData(query), kSuccess);
    ASSERT_EQ(procfs.collectQueryData(query), kSuccess);
    const auto after = openDescriptors();
    const procfs::DescriptorBudget budget = procfs::descriptorBudget();
    const int kept = after.first - before.first + after.second - before.second;
    EXPECT_GE(kept, static_cast<int>(budget.above1023 ? kChildren : procfs::kKeptBelow1024));
    // Until PCP is used, some stay below 1024 (no move for them); never more than 512.
    EXPECT_LE(after.first - before.first, static_cast<int>(procfs::kKeptBelow1024) + 2);

    PcpSource pcp;
    if (pcp.connectMachine("127.0.0.1") != kSuccess) {
        GTEST_SKIP() << "no pmcd answers on 127.0.0.1 (scripts/services/pmcd.sh start)";
    }
    QueryHandle pq = 0;
    CounterHandle processes = 0;
    ASSERT_EQ(pcp.openQuery(pq), kSuccess);
    ASSERT_EQ(pcp.addCounter(pq, "\\\\127.0.0.1\\System\\Processes", processes), kSuccess);
    ASSERT_EQ(pcp.collectQueryData(pq), kSuccess);
    ASSERT_EQ(pcp.collectQueryData(pq), kSuccess);
    std::int64_t count = 0;
    ASSERT_EQ(pcp.formattedLarge(processes, count), kSuccess);
    EXPECT_GE(count, static_cast<std::int64_t>(kChildren));
    // And the procfs source goes on reading through its kept files, which now leave the
    // numbers below 1024 to PCP.
    ASSERT_EQ(procfs.collectQueryData(query), kSuccess);
    std::int64_t bytes = 0;
    EXPECT_EQ(procfs.formattedLarge(workingSet, bytes), kSuccess);
    EXPECT_GT(bytes, 0);
    if (budget.above1023) {
        EXPECT_LE(openDescriptors().first - before.first, 8) << "PCP's sockets and little else";
    }
}

// Where the limit stays at 1024, at most 512 files stay open and the rest are read by path.
TEST_F(ManyProcesses, BelowALowLimitAtMost512StayOpen) {
    procfs::ProcfsStatFiles files("/proc", procfs::DescriptorBudget{procfs::kKeptBelow1024, false});
    for (int round = 0; round < 2; ++round) {
        for (pid_t pid : children()) {
            const std::optional<procfs::PidStat> st = files.read(pid);
            ASSERT_TRUE(st) << pid;
            EXPECT_EQ(st->comm, "sleep");
        }
    }
    EXPECT_EQ(files.openCount(), procfs::kKeptBelow1024);
    EXPECT_LT(files.lowestDescriptor(), procfs::kFirstKeptDescriptor);
}

// Until the process talks PCP, 512 kept files stay where open() put them and the rest go
// above 1023; once it does, each moves up at its next read. The reader follows a flag of
// its own: the process's is set for good by any earlier test that reached pmcd.
TEST_F(ManyProcesses, KeptFilesMoveAbove1023WhenPcpWantsTheLowNumbers) {
    std::atomic<bool> pcpTalks{false};
    procfs::ProcfsStatFiles files("/proc", procfs::DescriptorBudget{4 * kChildren, true}, pcpTalks);
    const auto readAll = [&] {
        for (pid_t pid : children()) ASSERT_TRUE(files.read(pid)) << pid;
    };
    const int lowBefore = openDescriptors().first;
    readAll();
    EXPECT_EQ(files.openCount(), kChildren);
    EXPECT_EQ(openDescriptors().first - lowBefore, static_cast<int>(procfs::kKeptBelow1024));
    pcpTalks = true;
    readAll();
    EXPECT_EQ(files.openCount(), kChildren);
    EXPECT_GE(files.lowestDescriptor(), procfs::kFirstKeptDescriptor);
    EXPECT_EQ(openDescriptors().first, lowBefore);
}

// The kept files close with their reader, in runs of neighbouring numbers: a descriptor of
// someone else's among them stays open.
TEST_F(ManyProcesses, KeptFilesCloseWithTheirReaderAndNothingElseDoes) {
    const auto before = openDescriptors();
    int foreign = -1;
    {
        procfs::ProcfsStatFiles files("/proc",
                                      procfs::DescriptorBudget{procfs::kKeptBelow1024, false});
        for (std::size_t i = 0; i < 400; ++i) {
            if (i == 200) foreign = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            ASSERT_TRUE(files.read(children()[i]));
        }
        ASSERT_GE(foreign, 0);
        EXPECT_EQ(files.openCount(), 400U);
    }
    EXPECT_NE(::fcntl(foreign, F_GETFD), -1) << "the descriptor between the kept ones is open";
    ::close(foreign);
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(ManyProcesses, AnEndedProcessLosesItsKeptFile) {
    procfs::ProcfsStatFiles files("/proc", procfs::DescriptorBudget{4 * kChildren, true});
    std::uint64_t start = 0;
    for (pid_t pid : children()) {
        const std::optional<procfs::PidStat> st = files.read(pid);
        ASSERT_TRUE(st);
        if (pid == children().back()) start = st->startTime;
    }
    EXPECT_EQ(files.openCount(), kChildren);
    // The same process through its kept file: the same start time.
    const std::optional<procfs::PidStat> again = files.read(children().back());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->startTime, start);

    const pid_t ended = children().back();
    ::kill(ended, SIGKILL);
    ::waitpid(ended, nullptr, 0);
    children().pop_back();
    EXPECT_FALSE(files.read(ended));
    EXPECT_EQ(files.openCount(), kChildren - 1);
}

}  // namespace
}  // namespace velkaro::perf
