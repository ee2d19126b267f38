/*
 * Decides by flock on two files in one folder which process is the first instance, with neither
 * lock outliving its descriptor. A start calls lockStartup, then previousInstanceRunning, and
 * publishFirstInstance if none runs. The two descriptors are the whole state: -1 means not held,
 * and closing one gives up its lock.
 */
#include "app/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

namespace velkaro {
namespace {

// The wait polls because flock has no time limit of its own.
constexpr auto kPollStep = std::chrono::milliseconds(20);

// A folder that only this user can enter: ours, not a link, mode 0700.
bool privateFolder(const std::filesystem::path& folder) {
    struct stat st {};
    // lstat judges a link itself, so a link to a good folder is refused.
    if (lstat(folder.c_str(), &st) != 0) {
        return false;
    }
    // Any group or other bit refuses the folder: 0750 & 077 is 050, not 0.
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

InstanceLock::InstanceLock(std::filesystem::path folder) : folder_(std::move(folder)) {}

InstanceLock::~InstanceLock() {
    releaseStartupLock();
    if (instanceFd_ >= 0) {
        close(instanceFd_);
    }
}

std::optional<std::filesystem::path> InstanceLock::defaultFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        return std::filesystem::path(runtime);
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velkaro-" + std::to_string(geteuid()));
    // A folder left by an earlier run is fine here; privateFolder then decides whether it can be
    // used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::nullopt;
    }
    if (!privateFolder(folder)) {
        return std::nullopt;
    }
    return folder;
}

int InstanceLock::openLockFile(const char* name) const {
    const std::filesystem::path file = folder_ / name;
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor, and with it the
    // lock.
    return open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

bool InstanceLock::lockStartup(std::chrono::milliseconds bound) {
    if (startupFd_ >= 0) {
        return true;
    }
    const int fd = openLockFile(kStartupFile);
    if (fd < 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Only a held lock or an interrupted call is tried again. A bound of zero still makes one
        // attempt.
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() >= deadline) {
            close(fd);
            return false;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    startupFd_ = fd;
    return true;
}

void InstanceLock::releaseStartupLock() {
    if (startupFd_ >= 0) {
        close(startupFd_);  // closing drops the lock
        startupFd_ = -1;
    }
}

bool InstanceLock::previousInstanceRunning() const {
    if (instanceFd_ >= 0) {
        // A second open of the file would conflict with our own lock and report ourselves.
        return false;  // we are the first instance
    }
    const int fd = openLockFile(kInstanceFile);
    if (fd < 0) {
        return false;
    }
    // A shared request fails only against an exclusive holder, so two starts probing together do
    // not take each other for a running instance.
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

bool InstanceLock::publishFirstInstance() {
    if (instanceFd_ < 0) {
        const int fd = openLockFile(kInstanceFile);
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            instanceFd_ = fd;
        } else if (fd >= 0) {
            close(fd);
        }
    }
    releaseStartupLock();
    return instanceFd_ >= 0;
}

}  // namespace velkaro
