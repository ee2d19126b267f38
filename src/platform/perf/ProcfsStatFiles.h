#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/perf/PidMap.h"

namespace velkaro::perf::procfs {

struct PidStat;

// How many /proc/PID/stat descriptors may stay open, and where. libpcp waits on its sockets
// with select(), which cannot take a descriptor numbered 1024 or above, so kept descriptors
// live above 1023 and the numbers below stay free for it. Where the descriptor limit cannot
// be raised past that, only a few are kept, below 1024, beside what libpcp needs.
struct DescriptorBudget {
    std::size_t keep = 0;  // stat descriptors kept open at most
    bool above1023 = false;
};
// Raises the soft RLIMIT_NOFILE to the hard limit (once per process) and says what that
// allows.
DescriptorBudget descriptorBudget();
inline constexpr int kFirstKeptDescriptor = 1024;
inline constexpr std::size_t kKeptBelow1024 = 512;

// Called before the process first talks PCP (select() from then on): kept descriptors
// below 1024 move above it at their next read, and new ones go there at once. Until then up
// to kKeptBelow1024 stay where open() put them, which spares each a move (an fcntl and a
// close); a process that never reaches a PCP host, `velkaro-cli top localhost` say, never
// pays for one.
void leaveLowDescriptorsToPcp();
// The flag it sets, which every reader follows unless given one of its own: a test of the
// moves needs a flag that starts unset, whatever the tests before it in the process did.
[[nodiscard]] const std::atomic<bool>& lowDescriptorsLeftToPcpFlag();

// Reads /proc/PID/stat of the processes under one /proc, keeping each file open from one
// collection to the next so that a steady-state read is a single pread. A pid whose process
// was replaced (another start time) or whose descriptor no longer reads is reopened; past
// the budget, files are opened, read and closed each time.
class ProcfsStatFiles {
public:
    explicit ProcfsStatFiles(std::string proc, DescriptorBudget budget = descriptorBudget(),
                             const std::atomic<bool>& lowLeftToPcp = lowDescriptorsLeftToPcpFlag());
    ~ProcfsStatFiles();
    ProcfsStatFiles(const ProcfsStatFiles&) = delete;
    ProcfsStatFiles& operator=(const ProcfsStatFiles&) = delete;

    // The parsed stat line of the process, or nothing when it cannot be read (gone).
    std::optional<PidStat> read(int pid);
    // The runtime in ns of the process's first thread (the first figure of
    // /proc/PID/schedstat), read through a descriptor kept beside the stat one; only for a
    // pid whose stat file is kept (`read` first). Nothing when it cannot be read.
    std::optional<std::uint64_t> readRuntime(int pid);
    // Closes the descriptors of a pid that is no longer listed.
    void forget(int pid);
    // Closes every descriptor whose pid `listed` does not name.
    template <typename IsListed>
    void keepOnly(IsListed&& listed) {
        open_.eraseIf([&](int pid, const Kept& kept) {
            if (listed(pid)) return false;
            release(kept);
            return true;
        });
    }
    [[nodiscard]] std::size_t openCount() const { return open_.size(); }
    // Every kept descriptor's number, for checks that they leave 0..1023 alone.
    [[nodiscard]] int lowestDescriptor() const;

private:
    struct Kept {
        int fd = -1;
        std::uint64_t startTime = 0;
        int runtimeFd = -1;  // schedstat, opened on the first runtime read
    };
    static constexpr int kNoRuntime = -2;  // schedstat cannot be kept for this pid
    std::optional<PidStat> readFresh(int pid);
    [[nodiscard]] int openDirectory() const;
    // Opens /proc/PID/`file` for reading; -1 when it cannot.
    [[nodiscard]] int openOf(int pid, const char* file);
    std::optional<std::string_view> readLine(int fd);
    int keepable(int fd);
    // Whether PCP has claimed the descriptors below 1024 (a relaxed read of the flag).
    [[nodiscard]] bool lowLeftToPcp() const {
        return lowLeftToPcp_.load(std::memory_order_relaxed);
    }
    // Moves a kept descriptor above 1023 once PCP wants the numbers below.
    void moveAboveIfWanted(int& fd);
    static void closeDescriptor(int fd);
    static void closeAll(std::pmr::vector<int>& fds);
    // Closes a kept descriptor, or both of a pid.
    void release(int fd);
    void release(const Kept& kept);

    const std::string proc_;
    const DescriptorBudget budget_;
    const std::atomic<bool>& lowLeftToPcp_;
    PidMap<Kept> open_;
    std::size_t kept_ = 0;     // descriptors kept
    std::size_t keptLow_ = 0;  // of them, below 1024 while the budget puts them above
    std::string buffer_;
    std::string path_;  // of the file openOf opens
    static constexpr int kDirUnopened = -2;
    int dir_ = kDirUnopened;  // proc_, opened at the first openOf; -1 when it cannot be
};

}  // namespace velkaro::perf::procfs
