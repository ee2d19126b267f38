#include "platform/io/LockedAppend.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/io/WriteAll.h"

namespace velkaro::io {
namespace {

// True when `path` still names the file open at `fd`.
bool stillNamed(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Opens the file and takes its lock; -1 when it cannot be opened.
int openLocked(const std::string& path) {
    // A few rounds are enough: each one loses only to another process that removed the
    // file in the moment between our open and our lock.
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            return -1;
        }
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (attempt == kAttempts || stillNamed(fd, path)) {
            return fd;
        }
        ::close(fd);
    }
}

}  // namespace

AppendOutcome appendLocked(const std::string& path, std::string_view header,
                           std::string_view data) {
    const int fd = openLocked(path);
    if (fd < 0) {
        return AppendOutcome::OpenFailed;
    }
    const off_t end = ::lseek(fd, 0, SEEK_END);
    std::string text;
    if (end == 0) {
        text = header;
    }
    text += data;
    const bool written = end >= 0 && writeAll(fd, text);
    if (!written && end >= 0) {
        while (::ftruncate(fd, end) != 0 && errno == EINTR) {
        }
    }
    ::close(fd);  // also releases the lock
    return written ? AppendOutcome::Written : AppendOutcome::WriteFailed;
}

}  // namespace velkaro::io
