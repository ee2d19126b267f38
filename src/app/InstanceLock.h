#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

namespace velkaro {

// Which instance serves the user, decided by advisory locks that the kernel drops when
// a process dies (so a crashed instance never blocks the next start):
//  - the instance lock, held by the first instance for its whole life;
//  - the start-up lock, held by a starting instance from its check until its window is
//    published, so a second start made meanwhile waits and then finds the first.
// Both live in a per-user runtime folder.
class InstanceLock {
public:
    static constexpr const char* kInstanceFile = "velkaro.instance.lock";
    static constexpr const char* kStartupFile = "velkaro.startup.lock";

    explicit InstanceLock(std::filesystem::path folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // $XDG_RUNTIME_DIR, else /tmp/velkaro-<uid> made with mode 0700 (refused when it is
    // not a folder of this user's alone). nullopt when neither can be used.
    static std::optional<std::filesystem::path> defaultFolder();

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

    // Takes the start-up lock, waiting at most `bound` for another start to finish;
    // false when it could not be taken.
    bool lockStartup(std::chrono::milliseconds bound);
    void releaseStartupLock();
    [[nodiscard]] bool holdsStartupLock() const { return startupFd_ >= 0; }

    // True while another process holds the instance lock.
    [[nodiscard]] bool previousInstanceRunning() const;
    // Takes the instance lock for the life of this object; false when another process
    // holds it (or the folder cannot be used). Releases the start-up lock either way.
    bool publishFirstInstance();
    [[nodiscard]] bool isFirstInstance() const { return instanceFd_ >= 0; }

private:
    [[nodiscard]] int openLockFile(const char* name) const;

    std::filesystem::path folder_;
    int startupFd_ = -1;
    int instanceFd_ = -1;
};

}  // namespace velkaro
