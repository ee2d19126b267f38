#include "platform/perf/ProcessListing.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "platform/perf/ProcfsReader.h"

namespace velkaro::perf::procfs {

ProcessListing::ProcessListing(std::filesystem::path proc) : proc_(std::move(proc)) {}

bool ProcessListing::signTrusted() {
    if (trusted_ < 0) {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink(proc_ / "self", ec);
        trusted_ = !ec && self.native() == std::to_string(::getpid()) ? 1 : 0;
    }
    return trusted_ == 1;
}

const std::vector<int>& ProcessListing::current() {
    // Read before listing: a process made or reaped while the listing runs changes the
    // figures, and the next call lists again.
    std::optional<Sign> sign;
    if (signTrusted()) {
        const LoadAvg load = readLoadAvg(proc_);
        if (load.threads && load.lastPid) sign = Sign{*load.threads, *load.lastPid};
    }
    sign_ = sign;
    if (sign && listedAt_ == sign) return pids_;
    std::vector<int> listed = listPids(proc_);
    ++listings_;
    listedAt_ = sign;
    if (listed != pids_) {
        pids_ = std::move(listed);
        ++generation_;
    }
    return pids_;
}

}  // namespace velkaro::perf::procfs
