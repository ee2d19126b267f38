// Memory Pages/sec of this machine under real hard page faults: a memory-mapped file whose
// pages are dropped from the page cache before each pass, so that every touch reads the
// disk. Read through /proc and through the local pmcd.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/perf/PcpSource.h"
#include "platform/perf/ProcfsSource.h"
#include "platform/time/SystemClock.h"
#include "support/TempDir.h"

namespace velkaro::perf {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kPages = 2048;  // 8 MB

long majorFaultsOfThisProcess() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_majflt;
}

// A file on disk whose pages this process faults in from the disk, pass after pass.
class MappedFileFaults {
public:
    explicit MappedFileFaults(const std::filesystem::path& file) {
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        const std::vector<char> page(kPage, 'x');
        for (std::size_t i = 0; i < kPages; ++i) {
            if (::write(fd_, page.data(), page.size()) != static_cast<ssize_t>(page.size())) return;
        }
        ok_ = ::fsync(fd_) == 0;
    }
    ~MappedFileFaults() {
        if (fd_ >= 0) ::close(fd_);
    }
    MappedFileFaults(const MappedFileFaults&) = delete;
    MappedFileFaults& operator=(const MappedFileFaults&) = delete;

    // Whether the file lives where the page cache can let go of it (not tmpfs).
    [[nodiscard]] bool usable() const {
        struct statfs fs {};
        return ok_ && ::fstatfs(fd_, &fs) == 0 && fs.f_type != TMPFS_MAGIC;
    }

    // Drops the file's pages, maps it without read-ahead and touches every page.
    void pass() {
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
        void* p = ::mmap(nullptr, kPage * kPages, PROT_READ, MAP_SHARED, fd_, 0);
        if (p == MAP_FAILED) return;
        ::madvise(p, kPage * kPages, MADV_RANDOM);
        const auto* bytes = static_cast<const volatile char*>(p);
        for (std::size_t i = 0; i < kPages; ++i) (void)bytes[i * kPage];
        ::munmap(p, kPage * kPages);
    }

private:
    int fd_ = -1;
    bool ok_ = false;
};

class MemoryPages : public ::testing::Test {
protected:
    // Pages/sec of `source` over a few passes of hard faults.
    std::int64_t pagesPerSecondWhileFaulting(Source& source) {
        MappedFileFaults faults(dir_ / "mapped");
        if (!faults.usable()) {
            ADD_FAILURE() << "the scratch file cannot leave the page cache";
            return -1;
        }
        QueryHandle q = 0;
        CounterHandle pages = 0;
        EXPECT_EQ(source.openQuery(q), kSuccess);
        EXPECT_EQ(source.addCounter(q, "\\\\127.0.0.1\\Memory\\Pages/sec", pages), kSuccess);
        EXPECT_EQ(source.collectQueryData(q), kSuccess);
        const long before = majorFaultsOfThisProcess();
        for (int i = 0; i < 4; ++i) faults.pass();
        faultsMade_ = majorFaultsOfThisProcess() - before;
        EXPECT_EQ(source.collectQueryData(q), kSuccess);
        std::int64_t v = -1;
        EXPECT_EQ(source.formattedLarge(pages, v), kSuccess);
        source.closeQuery(q);
        return v;
    }

    test::TempDir dir_;
    long faultsMade_ = 0;
};

TEST_F(MemoryPages, HardFaultsOfAMappedFileShowThroughProc) {
    SystemClock clock;
    ProcfsSource procfs(clock);
    const std::int64_t pages = pagesPerSecondWhileFaulting(procfs);
    ASSERT_GT(faultsMade_, 1000) << "the passes made no hard faults to measure";
    EXPECT_GT(pages, 0);
}

TEST_F(MemoryPages, HardFaultsOfAMappedFileShowThroughPcp) {
    PcpSource pcp;
    if (const Status s = pcp.connectMachine("127.0.0.1"); s != kSuccess) {
        GTEST_SKIP() << "no pmcd answers on 127.0.0.1 (status " << s
                     << "; scripts/services/pmcd.sh start)";
    }
    const std::int64_t pages = pagesPerSecondWhileFaulting(pcp);
    ASSERT_GT(faultsMade_, 1000) << "the passes made no hard faults to measure";
    EXPECT_GT(pages, 0);
}

}  // namespace
}  // namespace velkaro::perf
