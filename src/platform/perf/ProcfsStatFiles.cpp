#include "platform/perf/ProcfsStatFiles.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <memory_resource>
#include <mutex>
#include <vector>

#include "platform/perf/ProcfsReader.h"

namespace velkaro::perf::procfs {

namespace {

// Left unused above 1023 for whatever else the process opens later (sockets, logs).
constexpr rlim_t kSpareAbove1023 = 256;

DescriptorBudget budgetFor(rlim_t soft) {
    if (soft != RLIM_INFINITY && soft <= kFirstKeptDescriptor + kSpareAbove1023) {
        return DescriptorBudget{kKeptBelow1024, false};
    }
    const rlim_t room =
        soft == RLIM_INFINITY ? rlim_t{1} << 20 : soft - kFirstKeptDescriptor - kSpareAbove1023;
    return DescriptorBudget{static_cast<std::size_t>(room), true};
}

std::atomic<bool> lowLeftToPcp{false};

}  // namespace

void leaveLowDescriptorsToPcp() {
    lowLeftToPcp.store(true);
}

const std::atomic<bool>& lowDescriptorsLeftToPcpFlag() {
    return lowLeftToPcp;
}

DescriptorBudget descriptorBudget() {
    static std::once_flag once;
    static DescriptorBudget budget;
    std::call_once(once, [] {
        rlimit lim{};
        if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) {
            budget = DescriptorBudget{kKeptBelow1024, false};
            return;
        }
        if (lim.rlim_cur != lim.rlim_max) {
            rlimit raised = lim;
            raised.rlim_cur = lim.rlim_max;
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) lim = raised;
        }
        budget = budgetFor(lim.rlim_cur);
    });
    return budget;
}

ProcfsStatFiles::ProcfsStatFiles(std::string proc, DescriptorBudget budget,
                                 const std::atomic<bool>& lowLeftToPcp)
    : proc_(std::move(proc)), budget_(budget), lowLeftToPcp_(lowLeftToPcp) {
    buffer_.resize(1024);
}

ProcfsStatFiles::~ProcfsStatFiles() {
    // Room for a few thousand numbers on the stack; more go to the heap.
    std::array<std::byte, 8192> room;
    std::pmr::monotonic_buffer_resource arena(room.data(), room.size());
    std::pmr::vector<int> fds(&arena);
    fds.reserve(open_.size() * 2);
    for (const auto& [pid, kept] : open_) {
        for (const int fd : {kept.fd, kept.runtimeFd}) {
            if (fd >= 0) fds.push_back(fd);
        }
    }
    closeAll(fds);
    if (dir_ >= 0) ::close(dir_);
}

// Every run of consecutive numbers among `fds` is ours alone, so one close_range ends it:
// the files of a few hundred processes were opened one after another and close in a few
// calls instead of one each.
void ProcfsStatFiles::closeAll(std::pmr::vector<int>& fds) {
    std::sort(fds.begin(), fds.end());
    for (std::size_t first = 0; first < fds.size();) {
        std::size_t last = first;
        while (last + 1 < fds.size() && fds[last + 1] == fds[last] + 1) ++last;
        if (::close_range(static_cast<unsigned>(fds[first]), static_cast<unsigned>(fds[last]), 0) !=
            0) {
            // A kernel without close_range (before 5.9).
            for (std::size_t i = first; i <= last; ++i) closeDescriptor(fds[i]);
        }
        first = last + 1;
    }
}

void ProcfsStatFiles::closeDescriptor(int fd) {
    ::close(fd);
}

void ProcfsStatFiles::release(int fd) {
    if (fd < 0) return;
    if (budget_.above1023 && fd < kFirstKeptDescriptor) --keptLow_;
    --kept_;
    closeDescriptor(fd);
}

void ProcfsStatFiles::release(const Kept& kept) {
    release(kept.fd);
    release(kept.runtimeFd);
}

void ProcfsStatFiles::moveAboveIfWanted(int& fd) {
    if (fd >= kFirstKeptDescriptor || !budget_.above1023 || !lowLeftToPcp()) return;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstKeptDescriptor);
    if (moved < 0) return;  // stays below for now; the next read tries again
    release(fd);
    ++kept_;
    fd = moved;
}

int ProcfsStatFiles::lowestDescriptor() const {
    int lowest = INT_MAX;
    for (const auto& [pid, kept] : open_) lowest = std::min(lowest, kept.fd);
    return lowest;
}

// One pread from the start into a buffer that fits the line; a read that fills the buffer
// may have been cut, so it is repeated with a larger one (the buffer keeps its size). The
// line stays in the buffer, valid until the next read.
std::optional<std::string_view> ProcfsStatFiles::readLine(int fd) {
    for (;;) {
        const ssize_t n = ::pread(fd, buffer_.data(), buffer_.size(), 0);
        if (n <= 0) return std::nullopt;
        if (static_cast<std::size_t>(n) < buffer_.size()) {
            return std::string_view(buffer_.data(), static_cast<std::size_t>(n));
        }
        buffer_.resize(buffer_.size() * 2);
    }
}

// Takes `fd` over: the descriptor to keep for it (moved above 1023 when the budget says
// so), or -1 when none may be kept, and then `fd` is closed.
int ProcfsStatFiles::keepable(int fd) {
    const bool room = kept_ < budget_.keep;
    if (room && !budget_.above1023 && fd < kFirstKeptDescriptor) return ++kept_, fd;
    if (room && budget_.above1023 && fd >= kFirstKeptDescriptor) return ++kept_, fd;
    if (room && budget_.above1023 && keptLow_ < kKeptBelow1024 && !lowLeftToPcp()) {
        ++keptLow_;
        return ++kept_, fd;
    }
    const int moved =
        room && budget_.above1023 ? ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstKeptDescriptor) : -1;
    closeDescriptor(fd);
    if (moved >= 0) ++kept_;
    return moved;
}

// Kept for the source's life, so above 1023 where kept files go there: it is opened before
// the process first talks PCP, and would hold a low number all along.
int ProcfsStatFiles::openDirectory() const {
    const int fd = ::open(proc_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || !budget_.above1023) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstKeptDescriptor);
    if (moved < 0) return fd;
    closeDescriptor(fd);
    return moved;
}

int ProcfsStatFiles::openOf(int pid, const char* file) {
    // Relative to /proc opened once, which spares the kernel walking "/proc" again for every
    // file; the path is built in place in one buffer, as this runs for every new process of
    // every listing.
    if (dir_ == kDirUnopened) dir_ = openDirectory();
    char digits[16];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, pid);
    if (dir_ < 0) {
        path_.assign(proc_).append(1, '/').append(digits, r.ptr).append(1, '/').append(file);
        return ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    }
    path_.assign(digits, r.ptr).append(1, '/').append(file);
    return ::openat(dir_, path_.c_str(), O_RDONLY | O_CLOEXEC);
}

std::optional<PidStat> ProcfsStatFiles::readFresh(int pid) {
    const int fd = openOf(pid, "stat");
    if (fd < 0) return std::nullopt;
    const std::optional<std::string_view> line = readLine(fd);
    std::optional<PidStat> stat = line ? parsePidStat(*line) : std::nullopt;
    if (!stat) {
        closeDescriptor(fd);
        return std::nullopt;
    }
    const int kept = keepable(fd);
    if (kept >= 0) open_[pid] = Kept{kept, stat->startTime};
    return stat;
}

std::optional<PidStat> ProcfsStatFiles::read(int pid) {
    Kept* kept = open_.find(pid);
    if (kept == nullptr) return readFresh(pid);
    std::optional<PidStat> stat;
    if (const std::optional<std::string_view> line = readLine(kept->fd)) {
        stat = parsePidStat(*line);
    }
    if (stat && stat->startTime == kept->startTime) {
        moveAboveIfWanted(kept->fd);
        return stat;
    }
    // Ended (the descriptor reads nothing) or the file now tells of another process with the
    // same pid: start again from the path.
    release(*kept);
    open_.erase(pid);
    return readFresh(pid);
}

std::optional<std::uint64_t> ProcfsStatFiles::readRuntime(int pid) {
    Kept* found = open_.find(pid);
    if (found == nullptr) return std::nullopt;
    Kept& kept = *found;
    if (kept.runtimeFd == kNoRuntime) return std::nullopt;
    if (kept.runtimeFd < 0) {
        const int fd = openOf(pid, "schedstat");
        // No schedstat (a kernel without it), or no descriptor to spare: stat it stays.
        kept.runtimeFd = fd < 0 ? kNoRuntime : keepable(fd);
        if (kept.runtimeFd < 0) {
            kept.runtimeFd = kNoRuntime;
            return std::nullopt;
        }
    }
    // "runtime wait timeslices\n": a few dozen bytes.
    char text[96];
    const ssize_t n = ::pread(kept.runtimeFd, text, sizeof text - 1, 0);
    if (n <= 0) return std::nullopt;
    text[n] = '\0';
    char* end = nullptr;
    const unsigned long long runtime = std::strtoull(text, &end, 10);
    if (end == text) return std::nullopt;
    moveAboveIfWanted(kept.runtimeFd);
    return runtime;
}

void ProcfsStatFiles::forget(int pid) {
    const Kept* kept = open_.find(pid);
    if (kept == nullptr) return;
    release(*kept);
    open_.erase(pid);
}

}  // namespace velkaro::perf::procfs
