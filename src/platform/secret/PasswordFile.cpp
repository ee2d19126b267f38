/*
 * Keeps a password as the first line of a private file. Reading opens the file first and then
 * judges the open descriptor, so the checks and the reading concern the same file even if the name
 * is pointed elsewhere in between. Writing goes to a neighbour with the suffix ".new", which takes
 * the real name only once its content is synced; a failure before that leaves the old password in
 * place. Failures are reported with the file's name and the system's reason, not with its content.
 */
#include "platform/secret/PasswordFile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/io/WriteAll.h"

namespace velkaro::secret {

namespace {

// More than any password; a larger file is not one.
constexpr off_t kMaxFileBytes = 4096;

// Uses the GNU form of strerror_r, which returns the text and may leave `buffer` untouched; the
// returned pointer is what counts.
std::string errnoText(int error) {
    char buffer[256] = {};
    return strerror_r(error, buffer, sizeof buffer);
}

SecretLookup failed(std::string why) {
    return {SecretLookup::Status::Failed, {}, std::move(why)};
}

// The reason a file that was opened may not be trusted with the secret, or empty.
std::string refusal(const std::string& name, const struct stat& info) {
    // The type is tested first because the open call also succeeds on such things as folders and
    // pipes.
    if (!S_ISREG(info.st_mode)) {
        return fmt::format("the password file {} is not a regular file", name);
    }
    if (info.st_uid != ::geteuid()) {
        return fmt::format("the password file {} belongs to user {}, not to this user ({})", name,
                           info.st_uid, ::geteuid());
    }
    const unsigned mode = info.st_mode & 0777U;
    // Any permission for group or others is enough to refuse: 0640 & 077 leaves 040, while 0600
    // and 0400 leave nothing.
    if ((mode & 077U) != 0) {
        return fmt::format(
            "the password file {} may be accessed by others (mode {:04o}); it must be "
            "readable by its owner only (chmod 600 {})",
            name, mode, name);
    }
    if (info.st_size > kMaxFileBytes) {
        return fmt::format("the password file {} is larger than {} bytes", name,
                           static_cast<long long>(kMaxFileBytes));
    }
    return {};
}

// Cutting at either character also handles a file saved with CRLF line ends. Text without a line
// end is kept whole.
std::string firstLine(std::string text) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) {
        text.resize(end);
    }
    return text;
}

}  // namespace

PasswordFile::PasswordFile(std::filesystem::path file) : file_(std::move(file)) {}

std::string PasswordFile::where() const {
    return fmt::format("the password file {}", file_.string());
}

SecretLookup PasswordFile::lookup() {
    const std::string name = file_.string();
    // Never through a link, never waiting on a pipe.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // Saved at once, because later calls may overwrite errno.
        const int err = errno;
        if (err == ENOENT) {
            return {};
        }
        // O_NOFOLLOW makes the open fail with ELOOP when the last part of the path is a link.
        if (err == ELOOP) {
            return failed(fmt::format("the password file {} is a symbolic link", name));
        }
        return failed(fmt::format("cannot open the password file {}: {}", name, errnoText(err)));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        return failed(fmt::format("cannot examine the password file {}: {}", name, errnoText(err)));
    }
    if (std::string why = refusal(name, info); !why.empty()) {
        ::close(fd);
        return failed(std::move(why));
    }
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
            // The size was checked before reading, but the file may grow meanwhile; this bounds
            // what is held in memory.
            if (text.size() > static_cast<std::size_t>(kMaxFileBytes)) {
                break;
            }
            continue;
        }
        // A signal interrupted the read before any data came, so it is simply tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int err = errno;
            ::close(fd);
            return failed(
                fmt::format("cannot read the password file {}: {}", name, errnoText(err)));
        }
        break;
    }
    ::close(fd);
    std::string secret = firstLine(std::move(text));
    // An empty file or an empty first line counts as no password, the same result as a file that
    // does not exist.
    if (secret.empty()) {
        return {};
    }
    return {SecretLookup::Status::Found, std::move(secret), {}};
}

bool PasswordFile::store(std::string_view secret, std::string& error) {
    // Since lookup returns only the first line, a password with a line end would come back
    // shortened.
    if (secret.find_first_of("\r\n") != std::string_view::npos) {
        error = "a password cannot hold a line end";
        return false;
    }
    const std::string name = file_.string();
    const std::string temp = name + ".new";
    ::unlink(temp.c_str());  // what an interrupted earlier write left
    // O_EXCL insists on creating the file, so one that already stands there with other rights or
    // another owner is never reused. This is why a leftover has to be unlinked first.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = fmt::format("cannot write the password file {}: {}", name, errnoText(errno));
        return false;
    }
    // The mode of a new file is cut by the umask, never widened: make it exactly 0600.
    bool ok = ::fchmod(fd, 0600) == 0 && io::writeAll(fd, secret) && io::writeAll(fd, "\n") &&
              ::fsync(fd) == 0;
    // Taken before close, which may set errno itself.
    const int err = errno;
    ok = (::close(fd) == 0) && ok;
    // The rename runs only when all the steps before it succeeded, so an incomplete file never
    // replaces the old one.
    if (!ok || ::rename(temp.c_str(), name.c_str()) != 0) {
        error =
            fmt::format("cannot write the password file {}: {}", name, errnoText(ok ? errno : err));
        ::unlink(temp.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself last through a crash. It is done as far as
    // possible: the new file is already in place, so a failure here does not change the result. A
    // bare file name has an empty parent, which stands for the current folder.
    const std::string folder = file_.parent_path().empty() ? "." : file_.parent_path().string();
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool PasswordFile::clear(std::string& error) {
    // A file that is already gone counts as removed. If the name is a symbolic link, unlink
    // removes the link and not its target.
    if (::unlink(file_.c_str()) != 0 && errno != ENOENT) {
        error =
            fmt::format("cannot remove the password file {}: {}", file_.string(), errnoText(errno));
        return false;
    }
    return true;
}

}  // namespace velkaro::secret
