/*
 * Does the disk work for a settings file that several processes may rewrite: it locks, reads,
 * backs up and replaces the file, and reports trouble as text rather than by logging. A writer
 * takes the FileLock first and holds it while it reads the current bytes, keeps a backup if
 * needed, clears leftover temporaries and replaces the file. Reading needs no lock, because a
 * replace renames a finished file into place and a reader sees either the old content or the new.
 * RegistryStore compares the identities given here to decide whether to read again.
 */
#include "platform/registry/SettingsFile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/io/WriteAll.h"

namespace velkaro {

namespace {

std::string errnoText(std::string_view what, const std::filesystem::path& p, int err) {
    return fmt::format("{} {}: {}", what, p.string(), std::strerror(err));
}

FileIdentity identityOf(const struct stat& st) {
    FileIdentity id;
    id.exists = true;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::int64_t>(st.st_size);
    // Whole nanoseconds in one number: 5 s and 7 ns become 5000000007.
    id.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return id;
}

// Writes a new file that must not exist yet, synced to disk. Removes it on failure.
bool writeNewFile(const std::filesystem::path& p, std::string_view content, std::string& error) {
    // O_EXCL makes an existing name an error, so neither a backup nor a temporary overwrites
    // anything.
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errnoText("cannot create", p, errno);
        return false;
    }
    bool ok = io::writeAll(fd, content);
    // Saved at once, since the later calls may change errno; it is used only when something
    // failed.
    int err = errno;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    // A failed close counts too, but does not hide an earlier error.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        error = errnoText("cannot write", p, err);
        ::unlink(p.c_str());
    }
    return ok;
}

// Opens `p` only when it is a regular file: without following a symbolic link and
// without blocking (a FIFO would otherwise stop the open until someone writes into it).
// Returns the descriptor in blocking mode (with its status in `info`), or -1 with `error`
// set and errno kept.
int openRegularFile(const std::filesystem::path& p, int flags, std::string& error,
                    struct stat& info) {
    const int fd = ::open(p.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        error = err == ELOOP ? fmt::format(
                                   "cannot open {}: it is a symbolic link, and Velkaro uses "
                                   "only a regular file there",
                                   p.string())
                             : errnoText("cannot open", p, err);
        // Building the message may change errno, and read() tells a missing file from a failure by
        // it.
        errno = err;
        return -1;
    }
    // Checks the opened descriptor, not the path, so the answer holds for the very file that will
    // be read or locked.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = fmt::format("cannot open {}: not a regular file", p.string());
        ::close(fd);
        // A value that read() does not take for a missing file.
        errno = EINVAL;
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        error = errnoText("cannot open", p, errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string userName(uid_t uid) {
    const passwd* pw = ::getpwuid(uid);
    return pw != nullptr && pw->pw_name != nullptr ? fmt::format("{} (uid {})", pw->pw_name, uid)
                                                   : fmt::format("uid {}", uid);
}

std::string temporaryPrefix(const std::filesystem::path& file) {
    // Shared by replace() and removeStaleTemporaries(), which must agree on it.
    return file.filename().string() + ".tmp-";
}

}  // namespace

// Waits until no one else holds the lock. The lock belongs to the open descriptor, so a lock file
// left on disk blocks nobody.
std::optional<FileLock> FileLock::acquire(const std::filesystem::path& lockFile,
                                          std::string& error) {
    // Created like the settings file is read, so that a symbolic link put in its place
    // makes nothing at its target.
    struct stat info {};
    int fd = openRegularFile(lockFile, O_RDWR | O_CREAT, error, info);
    if (fd < 0) {
        return std::nullopt;
    }
    // A signal may interrupt the wait; it then starts again.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            error = errnoText("cannot lock", lockFile, errno);
            ::close(fd);
            return std::nullopt;
        }
    }
    return FileLock(fd);
}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // also releases the lock
    }
}

// A separate file, because replace() puts a new inode under the settings name: a lock on the old
// inode would not stop a writer that opens the new one.
std::filesystem::path SettingsFile::lockPath() const {
    std::filesystem::path p = file_;
    p += ".lock";
    return p;
}

std::filesystem::path SettingsFile::folder() const {
    // A bare file name has an empty parent, which stat and open would reject.
    return file_.parent_path().empty() ? "." : file_.parent_path();
}

std::string SettingsFile::folderProblem() const {
    const std::filesystem::path dir = folder();
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        return {};  // not made yet: the first write makes it, for this user
    }
    if (st.st_uid != ::geteuid()) {
        return fmt::format(
            "refusing the settings folder {}: it belongs to {}, who could change the "
            "settings of this user; use a folder of your own (--config-dir or "
            "VELKARO_CONFIG_DIR)",
            dir.string(), userName(st.st_uid));
    }
    return {};
}

FileIdentity SettingsFile::identity() const {
    struct stat st {};
    // lstat describes a symbolic link itself, not its target, in keeping with read(), which
    // refuses links.
    if (::lstat(file_.c_str(), &st) != 0) {
        return {};
    }
    return identityOf(st);
}

FileContent SettingsFile::read() const {
    FileContent out;
    out.error = folderProblem();
    if (!out.error.empty()) {
        out.status = FileContent::Status::Failed;
        return out;
    }
    struct stat st {};
    int fd = openRegularFile(file_, O_RDONLY, out.error, st);
    if (fd < 0) {
        // Not a failure: the caller gets empty text and no error, so a first write can go ahead.
        if (errno == ENOENT || errno == ENOTDIR) {  // no file there (yet)
            out.error.clear();
            return out;
        }
        out.status = FileContent::Status::Failed;
        return out;
    }
    // Taken before the bytes are read, so a later write that moves the size or time shows up as a
    // different identity.
    out.identity = identityOf(st);
    char buffer[65536];
    // One read may return less than asked, so only 0 means the end: 150000 bytes take at least
    // three reads with data, then the empty one.
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            out.status = FileContent::Status::Failed;
            out.error = errnoText("cannot read", file_, errno);
            ::close(fd);
            return out;
        }
        if (n == 0) {
            break;
        }
        out.text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    out.status = FileContent::Status::Read;
    return out;
}

bool SettingsFile::replace(std::string_view content, std::string& error) const {
    static std::atomic<unsigned> sequence{0};
    // Beside the target, since rename cannot cross file systems. The process id separates
    // processes and the sequence separates calls within one: process 41 makes names ending in
    // 41-0, then 41-1.
    std::filesystem::path temp =
        file_.parent_path() /
        fmt::format("{}{}-{}", temporaryPrefix(file_), ::getpid(), sequence.fetch_add(1));
    if (!writeNewFile(temp, content, error)) {
        return false;
    }
    // The content is already synced, so the settings name never points at data still waiting to be
    // written.
    if (::rename(temp.c_str(), file_.c_str()) != 0) {
        error = errnoText("cannot replace", file_, errno);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself must reach the disk too.
    int dirFd = ::open(folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is in place by now, so trouble syncing the folder does not turn the result
    // into a failure.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::optional<std::filesystem::path> SettingsFile::keepBackup(std::string_view content,
                                                              std::string& error) const {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    // Tries the bare time stamp, then the suffixes -1 to -99, for backups made within the same
    // second.
    for (int n = 0; n < 100; ++n) {
        std::filesystem::path p = file_;
        p += n == 0 ? fmt::format(".bad-{}", stamp) : fmt::format(".bad-{}-{}", stamp, n);
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) {
            continue;
        }
        if (writeNewFile(p, content, error)) {
            return p;
        }
        // Only a taken name leads to the next one; a failed write ends the search with its error.
        return std::nullopt;
    }
    error = fmt::format("cannot find a free backup name beside {}", file_.string());
    return std::nullopt;
}

// Matches by name alone, whatever the process or age, so call it only under the FileLock:
// otherwise it could delete a temporary that another writer is about to rename.
void SettingsFile::removeStaleTemporaries() const {
    std::error_code ec;
    std::string prefix = temporaryPrefix(file_);
    std::filesystem::directory_iterator it(folder(), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Position 0 only, so the lock file and the backups stay.
        if (name.rfind(prefix, 0) == 0) {
            // Kept apart from ec, so that one file that cannot be removed does not end the loop.
            std::error_code removeError;
            std::filesystem::remove(it->path(), removeError);
        }
    }
}

}  // namespace velkaro
