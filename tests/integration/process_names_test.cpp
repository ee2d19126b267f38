// Processes that choose awkward names, run for real: one called "dup#1" beside two called
// "dup" must not hide the second "dup", whichever source lists this machine's processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "platform/perf/PcpSource.h"
#include "platform/perf/ProcfsSource.h"
#include "platform/time/SystemClock.h"
#include "support/BackgroundProcess.h"
#include "support/TempDir.h"

namespace velkaro::perf {
namespace {

namespace fs = std::filesystem;

class ProcessNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The kernel names a process after the file it runs.
        for (const char* name : {"dup", "dup#1"}) {
            fs::copy_file("/bin/sleep", dir_ / name);
            fs::permissions(dir_ / name, fs::perms::owner_all);
        }
        for (const char* name : {"dup", "dup#1", "dup"}) {
            sleepers_.push_back(std::make_unique<test::BackgroundProcess>(
                std::vector<std::string>{(dir_ / name).string(), "60"}, std::vector<std::string>{},
                dir_.path(), "sleeper" + std::to_string(sleepers_.size())));
            ASSERT_TRUE(sleepers_.back()->started());
        }
    }

    // The instance names `source` gives the processes called "dup" or "dup#...".
    static std::vector<std::string> dupInstances(Source& source) {
        std::vector<std::string> instances, counters;
        EXPECT_EQ(source.enumObjectItems("127.0.0.1", "Process", instances, counters), kSuccess);
        const std::set<std::string> unique(instances.begin(), instances.end());
        EXPECT_EQ(unique.size(), instances.size()) << "every instance name is unique";
        std::vector<std::string> dups;
        std::copy_if(instances.begin(), instances.end(), std::back_inserter(dups),
                     [](const std::string& n) { return n == "dup" || n.starts_with("dup#"); });
        std::sort(dups.begin(), dups.end());
        return dups;
    }

    test::TempDir dir_;
    std::vector<std::unique_ptr<test::BackgroundProcess>> sleepers_;
};

// In pid order the processes are "dup", "dup#1" and "dup": the second "dup" is "dup#2".
const std::vector<std::string> kExpected = {"dup", "dup#1", "dup#2"};

TEST_F(ProcessNamesTest, EveryProcessKeepsANameOfItsOwnThroughProc) {
    SystemClock clock;
    ProcfsSource procfs(clock);
    EXPECT_EQ(dupInstances(procfs), kExpected);
}

TEST_F(ProcessNamesTest, EveryProcessKeepsANameOfItsOwnThroughPcp) {
    PcpSource pcp;
    if (const Status s = pcp.connectMachine("127.0.0.1"); s != kSuccess) {
        GTEST_SKIP() << "no pmcd answers on 127.0.0.1 (status " << s
                     << "; scripts/services/pmcd.sh start)";
    }
    EXPECT_EQ(dupInstances(pcp), kExpected);
}

}  // namespace
}  // namespace velkaro::perf
