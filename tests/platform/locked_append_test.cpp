/*
 * Checks that appendLocked writes whole records under a file lock and puts the header only at the
 * top of an empty file. The tests cover one writer, several processes competing for the same
 * files, and a file renamed away while a writer waits for its lock. The last one finds the blocked
 * writer through /proc/locks, so it depends on Linux.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/io/LockedAppend.h"
#include "support/Drive.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using io::appendLocked;
using io::AppendOutcome;

TEST(LockedAppend, TheHeaderGoesOnlyIntoAnEmptyOrMissingFile) {
    test::TempDir dir;
    const std::string file = (dir / "f.txt").string();
    EXPECT_EQ(appendLocked(file, "H\r\n", "one\r\n"), AppendOutcome::Written);
    EXPECT_EQ(appendLocked(file, "H\r\n", "two\r\n"), AppendOutcome::Written);
    EXPECT_EQ(test::readFile(file), "H\r\none\r\ntwo\r\n");
    // An emptied file counts as fresh and gets its header again.
    test::writeFile(file, "");
    EXPECT_EQ(appendLocked(file, "H\r\n", "three\r\n"), AppendOutcome::Written);
    EXPECT_EQ(test::readFile(file), "H\r\nthree\r\n");
    // A missing folder is not created, so the open fails; /dev/full opens but refuses each write
    // with a full-device error.
    EXPECT_EQ(appendLocked((dir / "no" / "f.txt").string(), "H", "x"), AppendOutcome::OpenFailed);
    EXPECT_EQ(appendLocked("/dev/full", "H", "x"), AppendOutcome::WriteFailed);
}

// Several processes append to the same fresh files at once: each file gets its header
// once, and every line whole.
TEST(LockedAppend, AppendersInSeveralProcessesNeitherInterleaveNorRepeatTheHeader) {
    test::TempDir dir;
    constexpr int kProcesses = 6;
    constexpr int kFiles = 40;
    const std::string line(200, 'x');
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, which skips destructors; a normal return would run
        // TempDir's cleanup while the other processes still write.
        if (pid == 0) {
            for (int f = 0; f < kFiles; ++f) {
                const std::string file = (dir / ("f" + std::to_string(f))).string();
                appendLocked(file, "HEADER\r\n", std::to_string(p) + line + "\r\n");
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int f = 0; f < kFiles; ++f) {
        std::ifstream in(dir / ("f" + std::to_string(f)), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) {
            lines.push_back(l);
        }
        // One header and one line from each of the 6 processes make 7.
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(kProcesses + 1)) << "file " << f;
        EXPECT_EQ(lines[0], "HEADER\r");
        for (std::size_t i = 1; i < lines.size(); ++i) {
            // The process number is one digit, then come 200 letters and the \r that getline
            // leaves: 202 characters.
            EXPECT_EQ(lines[i].size(), line.size() + 2) << lines[i];
            EXPECT_EQ(lines[i].substr(1), line + "\r");
        }
    }
}

// Whether another open file description waits for the lock of the file `inode`.
bool someoneWaitsForLockOf(ino_t inode) {
    std::ifstream locks("/proc/locks");
    // The colon and the space enclose the inode number, so 12 matches neither 112 nor 123.
    const std::string suffix = ":" + std::to_string(inode) + " ";
    for (std::string l; std::getline(locks, l);) {
        if (l.find("-> FLOCK") != std::string::npos && l.find(suffix) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The operator clears the file while a writer waits for its lock: the row goes into the
// file the name now stands for, with its header, not into the removed one.
TEST(LockedAppend, AFileRemovedWhileTheWriterWaitedIsOpenedAgain) {
    test::TempDir dir;
    const std::string file = (dir / "f.txt").string();
    test::writeFile(file, "H\r\nold\r\n");
    // flock locks belong to the open file description, so this one blocks the writer even though
    // both are in the same process.
    const int holder = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    struct stat st {};
    ASSERT_EQ(::fstat(holder, &st), 0);
    AppendOutcome outcome = AppendOutcome::OpenFailed;
    std::thread writer([&] { outcome = appendLocked(file, "H\r\n", "new\r\n"); });
    // Renaming before the writer has opened the file would only test the creation of a new one, so
    // the test waits until it is blocked on the old one.
    const bool waiting = test::waitUntil([&] { return someoneWaitsForLockOf(st.st_ino); });
    // The rename keeps the old file and its lock but frees the name; closing the holder then lets
    // the writer go on.
    std::filesystem::rename(file, dir / "removed.txt");
    ::close(holder);
    writer.join();
    // Asserted only after the join, since returning with the thread still joinable would terminate
    // the program.
    ASSERT_TRUE(waiting);
    EXPECT_EQ(outcome, AppendOutcome::Written);
    EXPECT_EQ(test::readFile(file), "H\r\nnew\r\n");
    EXPECT_EQ(test::readFile(dir / "removed.txt"), "H\r\nold\r\n");
}

}  // namespace
}  // namespace velkaro
