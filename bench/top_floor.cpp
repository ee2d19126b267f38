// The kernel's part of `velkaro-cli top localhost` and nothing else: list /proc once, open
// and read the stat file of every process, wait one query interval, read each again, exit.
// Processor rates need the two reads, so what this program costs is the floor under that
// command: scripts/bench.sh prints it beside the command and one `top` refresh.
//   top_floor [interval in ms, default 1000]
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The start of a linux_dirent64 record, as getdents64 writes it.
struct DirentHead {
    std::uint64_t inode;
    std::int64_t offset;
    unsigned short length;
    unsigned char type;
};
constexpr std::size_t kNameAt = offsetof(DirentHead, type) + 1;

std::vector<int> listPids(int proc) {
    std::vector<int> pids;
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const long n = ::syscall(SYS_getdents64, proc, buffer.data(), buffer.size());
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            DirentHead head{};
            std::memcpy(&head, buffer.data() + at, sizeof head);
            const char* name = buffer.data() + at + kNameAt;
            int pid = 0;
            const auto [end, ec] = std::from_chars(name, name + std::strlen(name), pid);
            if (ec == std::errc() && *end == '\0') pids.push_back(pid);
            at += head.length;
        }
    }
    return pids;
}

}  // namespace

int main(int argc, char** argv) {
    const int intervalMs = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return 1;
    std::vector<int> files;
    std::array<char, 4096> line{};
    for (const int pid : listPids(proc)) {
        std::array<char, 32> path{};
        auto* end = std::to_chars(path.data(), path.data() + 16, pid).ptr;
        std::memcpy(end, "/stat", 6);
        const int fd = ::openat(proc, path.data(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && ::pread(fd, line.data(), line.size(), 0) > 0) files.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    std::size_t read = 0;
    for (const int fd : files) read += ::pread(fd, line.data(), line.size(), 0) > 0 ? 1 : 0;
    return read > 0 ? 0 : 1;
}
