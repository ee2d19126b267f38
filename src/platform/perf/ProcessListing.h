#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace velkaro::perf::procfs {

// The process ids under one /proc, listed again only when a process may have started or
// ended since the last listing. /proc/loadavg ends with the number of threads of the
// machine and the last pid handed out in the reader's pid namespace. A new process or
// thread moves the pid on; one that is reaped lowers the count, and the count can only
// come back up through a new one. So while both stay the same, the last listing is still
// the whole list. Listing /proc costs a getdents pass over every entry, reading loadavg a
// few microseconds.
//
// The sign is trusted only for a tree whose /proc/self is this process (the live /proc of
// our own pid namespace): a captured copy, or another namespace's /proc, is listed every
// time.
class ProcessListing {
public:
    // loadavg's thread count and last pid.
    struct Sign {
        std::uint64_t threads = 0, lastPid = 0;
        bool operator==(const Sign&) const = default;
    };

    explicit ProcessListing(std::filesystem::path proc);

    // The pids now, ascending.
    const std::vector<int>& current();
    // The pids of the last `current`, without looking again.
    [[nodiscard]] const std::vector<int>& last() const { return pids_; }
    // The figures `current` read last, the same as at its listing while nothing started or
    // ended; nothing for a tree whose figures are not trusted.
    [[nodiscard]] const std::optional<Sign>& sign() const { return sign_; }
    // Moves on each time a listing differs from the one before, so that what is built from
    // the list can tell when to build it again.
    [[nodiscard]] std::uint64_t generation() const { return generation_; }
    // How many times /proc was listed (a figure for tests and benchmarks).
    [[nodiscard]] std::uint64_t listings() const { return listings_; }

private:
    bool signTrusted();

    const std::filesystem::path proc_;
    std::vector<int> pids_;
    std::optional<Sign> listedAt_;  // loadavg's figures read before the last listing
    std::optional<Sign> sign_;
    int trusted_ = -1;  // unknown, 0, 1
    std::uint64_t generation_ = 0;
    std::uint64_t listings_ = 0;
};

}  // namespace velkaro::perf::procfs
