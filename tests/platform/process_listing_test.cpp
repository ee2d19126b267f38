/*
 * Checks when ProcessListing lists the pid folders afresh and when it answers from its last
 * listing. A scratch tree stands in for /proc: the tests change its folders and loadavg, call
 * current(), and compare listings() and generation() before and after. The last test uses the
 * machine's real /proc and a forked child instead.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/perf/ProcessListing.h"
#include "support/TempDir.h"

namespace velkaro::perf::procfs {
namespace {

namespace fs = std::filesystem;

// A /proc of pid folders and a loadavg, whose "self" names this process (trusted) or
// another one (a tree that is not ours).
class ListingTree : public ::testing::Test {
public:
    // start() and end() are public because a test, being a derived class, could not form
    // &ListingTree::start on a protected member.
    void start(int pid) { fs::create_directory(proc / std::to_string(pid)); }
    void end(int pid) { fs::remove(proc / std::to_string(pid)); }

protected:
    test::TempDir dir;
    fs::path proc = dir.path() / "proc";

    void make(bool ours) {
        fs::create_directories(proc);
        fs::create_symlink(std::to_string(ours ? ::getpid() : ::getpid() + 1), proc / "self");
        for (int pid : {1, 42}) fs::create_directory(proc / std::to_string(pid));
        load(10, 100);
    }
    void load(int threads, int lastPid) {
        test::writeFile(proc / "loadavg", "0.00 0.01 0.05 1/" + std::to_string(threads) + " " +
                                              std::to_string(lastPid) + "\n");
    }
};

TEST_F(ListingTree, ListsAgainOnlyWhenThePidOrTheThreadCountMoved) {
    make(true);
    ProcessListing listing(proc);
    EXPECT_EQ(listing.current(), (std::vector<int>{1, 42}));
    const std::uint64_t generation = listing.generation();
    struct Step {
        const char* what;
        void (ListingTree::*change)(int);
        int pid, threads, lastPid;
        std::vector<int> seen;
        bool listed;
    };
    // The rows run in order on one listing, each judged against the loadavg left by the row
    // before. Reaping keeps last pid 77 and only drops the threads from 11 to 10; the next row
    // keeps 10 threads and only moves the pid to 78, so each number is tried alone.
    const Step steps[] = {
        {"nothing happened", nullptr, 0, 10, 100, {1, 42}, false},
        {"a process started: the pid moved", &ListingTree::start, 77, 11, 77, {1, 42, 77}, true},
        {"a process was reaped: fewer threads", &ListingTree::end, 42, 10, 77, {1, 77}, true},
        {"a thread started and another ended", nullptr, 0, 10, 78, {1, 77}, true},
        {"quiet again", nullptr, 0, 10, 78, {1, 77}, false},
    };
    for (const Step& step : steps) {
        if (step.change != nullptr) (this->*step.change)(step.pid);
        load(step.threads, step.lastPid);
        const std::uint64_t before = listing.listings();
        EXPECT_EQ(listing.current(), step.seen) << step.what;
        EXPECT_EQ(listing.listings() > before, step.listed) << step.what;
    }
    EXPECT_GT(listing.generation(), generation);
}

TEST_F(ListingTree, ATreeThatIsNotOursIsListedEveryTime) {
    make(false);
    ProcessListing listing(proc);
    EXPECT_EQ(listing.current(), (std::vector<int>{1, 42}));
    start(77);  // loadavg unchanged: only a listing can see it
    EXPECT_EQ(listing.current(), (std::vector<int>{1, 42, 77}));
    const std::uint64_t generation = listing.generation();
    EXPECT_EQ(listing.current(), (std::vector<int>{1, 42, 77}));
    EXPECT_EQ(listing.generation(), generation) << "the same listing builds nothing anew";
}

TEST_F(ListingTree, WithoutALoadavgEveryCallLists) {
    make(true);
    // "self" still names this process, so the missing loadavg alone must force the listings.
    fs::remove(proc / "loadavg");
    ProcessListing listing(proc);
    listing.current();
    listing.current();
    EXPECT_EQ(listing.listings(), 2u);
}

// The machine's own /proc: a child that starts is seen at once, and so is its end.
TEST(ProcessListingOfThisMachine, SeesAChildStartAndEnd) {
    ProcessListing listing("/proc");
    // The binary search relies on current() returning the pids in ascending order.
    const auto holds = [&](int pid) {
        const std::vector<int>& now = listing.current();
        return std::binary_search(now.begin(), now.end(), pid);
    };
    ASSERT_TRUE(holds(::getpid()));
    int toChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child blocks in read() until the parent writes, which keeps it alive for the first
    // check; _exit() then ends it without running the test program's exit handlers.
    if (child == 0) {
        char c = 0;
        (void)!::read(toChild[0], &c, 1);
        ::_exit(0);
    }
    EXPECT_TRUE(holds(child));
    ASSERT_EQ(::write(toChild[1], "x", 1), 1);
    int status = 0;
    // Reaping must come before the check: an ended child keeps its /proc folder until it is waited
    // for.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(holds(child));
    ::close(toChild[0]);
    ::close(toChild[1]);
}

}  // namespace
}  // namespace velkaro::perf::procfs
