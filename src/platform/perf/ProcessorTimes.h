#pragma once

#include <cstdint>
#include <optional>

#include "platform/perf/PidMap.h"
#include "platform/perf/ProcessListing.h"

namespace velkaro::perf::procfs {

// When a process's processor time may be read from schedstat instead of stat. A stat line
// costs about 6 µs of kernel time (the kernel formats 52 fields and sums the times of every
// thread); schedstat, the runtime of one thread, about 0.6 µs. For a process with one
// thread the two tell the same time but for the threads it had before (kept in the
// group's total), a constant while no thread starts or ends. So after a stat line of a
// single-threaded process, the offset between them is kept with the listing's sign of that
// moment; while the sign stays the same, no thread started or ended anywhere, and the
// runtime plus the offset is the process's time. Any other change of the sign sends the
// next read back to stat. Should a thread slip through between two signs, its time shows
// at the next stat line: nothing is lost, it lands one interval late.
class ProcessorTimes {
public:
    // The offset in ns to add to the runtime of `pid` (of the process started at
    // `startTime`) while the sign is `sign`, if it holds.
    // Without a start time the sign alone answers for the pid: a pid can only be reused by
    // a new process, which changes it.
    [[nodiscard]] std::optional<std::int64_t> offset(
        int pid, std::optional<std::uint64_t> startTime,
        const std::optional<ProcessListing::Sign>& sign) const;
    // After a stat line of `pid` taken under `sign`: its group time and thread count, and the
    // runtime read with it (nothing when it was not read). A process is taken on only from
    // its third stat line, so that a one-off command (`velkaro-cli top`) never opens the
    // extra file.
    void learn(int pid, std::uint64_t startTime, std::uint64_t threads, std::uint64_t groupNs,
               std::optional<std::uint64_t> runtimeNs,
               const std::optional<ProcessListing::Sign>& sign);
    // Whether the next stat line of `pid` should come with its runtime.
    [[nodiscard]] bool wantsRuntime(int pid, std::uint64_t startTime, std::uint64_t threads) const;
    // Drops the pids that `listed` does not name.
    template <typename IsListed>
    void keepOnly(IsListed&& listed) {
        byPid_.eraseIf([&](int pid, const Entry&) { return !listed(pid); });
    }

private:
    struct Entry {
        std::uint64_t startTime = 0;
        int statLines = 0;
        std::optional<std::int64_t> offsetNs;
        ProcessListing::Sign sign;
    };
    static constexpr int kStatLinesFirst = 2;
    PidMap<Entry> byPid_;
};

}  // namespace velkaro::perf::procfs
