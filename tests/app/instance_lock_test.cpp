/*
 * Checks how InstanceLock objects on one folder exclude each other, and which folder is used by
 * default. Two objects in the same process stand for two program starts, and a temporary folder
 * keeps the tests apart from a running program.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>

#include "app/InstanceLock.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using namespace std::chrono_literals;

TEST(InstanceLock, TheFirstToPublishServesTheUserUntilItEnds) {
    test::TempDir dir;
    // Held by pointer so that the test can end this instance while the second one lives on.
    auto first = std::make_unique<InstanceLock>(dir.path());
    InstanceLock second(dir.path());
    // Creating a lock object alone does not count as running; only publishing does.
    EXPECT_FALSE(second.previousInstanceRunning());
    ASSERT_TRUE(first->publishFirstInstance());
    EXPECT_TRUE(first->isFirstInstance());
    EXPECT_FALSE(first->previousInstanceRunning());
    EXPECT_TRUE(second.previousInstanceRunning());
    EXPECT_FALSE(second.publishFirstInstance());
    first.reset();  // the lock goes with its holder (as when a process dies)
    EXPECT_FALSE(second.previousInstanceRunning());
    EXPECT_TRUE(second.publishFirstInstance());
}

TEST(InstanceLock, AStartWaitsForAnotherStartAndPublishingReleasesIt) {
    test::TempDir dir;
    InstanceLock starting(dir.path());
    InstanceLock later(dir.path());
    ASSERT_TRUE(starting.lockStartup(0ms));
    EXPECT_FALSE(later.lockStartup(50ms));  // bounded: a hung start does not block for ever
    starting.publishFirstInstance();
    EXPECT_FALSE(starting.holdsStartupLock());
    // A zero wait is enough here, because publishing has already released the startup lock.
    ASSERT_TRUE(later.lockStartup(0ms));
    EXPECT_TRUE(later.previousInstanceRunning());
}

TEST(InstanceLock, DefaultFolderIsTheRuntimeFolderOrAPrivateOne) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, since changing the environment below may invalidate the pointer from getenv.
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
    EXPECT_EQ(InstanceLock::defaultFolder(), std::filesystem::path("/run/user/4242"));
    unsetenv("XDG_RUNTIME_DIR");
    const auto folder = InstanceLock::defaultFolder();
    ASSERT_TRUE(folder.has_value());
    struct stat st {};
    ASSERT_EQ(stat(folder->c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions, which must give access to the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700U);
    // If the variable was not set at the start, the unsetenv above has already restored that
    // state.
    if (saved != nullptr) {
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    }
}

}  // namespace
}  // namespace velkaro
