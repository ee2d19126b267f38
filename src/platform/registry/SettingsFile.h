#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velkaro {

// What tells one version of the file from another without reading it.
struct FileIdentity {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileContent {
    enum class Status { Missing, Read, Failed };
    Status status = Status::Missing;
    std::string text;
    FileIdentity identity;
    std::string error;
};

// An exclusive advisory lock (flock) on a lock file beside the data file. The kernel
// drops it when the process dies, so a killed writer never blocks the others. The lock
// file must be a regular file: a symbolic link in its place is refused, not followed.
class FileLock {
public:
    static std::optional<FileLock> acquire(const std::filesystem::path& lockFile,
                                           std::string& error);
    FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The settings file on disk. Replacing it writes a temporary file in the same folder,
// syncs it, renames it over the old one and syncs the folder, so that a crash at any
// moment leaves either the old or the new content.
class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path file) : file_(std::move(file)) {}

    [[nodiscard]] const std::filesystem::path& path() const { return file_; }
    [[nodiscard]] std::filesystem::path lockPath() const;

    [[nodiscard]] FileIdentity identity() const;
    // Reads the file when it is a regular file (never through a symbolic link, never
    // waiting on a FIFO) in a folder of this user; Failed, with the reason, otherwise.
    [[nodiscard]] FileContent read() const;
    // Why the folder must not be used (it belongs to another user), or empty. A folder
    // that others own could have its settings changed under this user's feet, as ssh
    // refuses a key that others can write.
    [[nodiscard]] std::string folderProblem() const;

    // The following run only while the caller holds the lock.
    bool replace(std::string_view content, std::string& error) const;
    // Keeps `content` (the unreadable file as read) beside the file as
    // "<name>.bad-<timestamp>"; returns the path used, or nothing on failure.
    std::optional<std::filesystem::path> keepBackup(std::string_view content,
                                                    std::string& error) const;
    // Temporary files left by a writer that was killed.
    void removeStaleTemporaries() const;

private:
    [[nodiscard]] std::filesystem::path folder() const;

    std::filesystem::path file_;
};

}  // namespace velkaro
