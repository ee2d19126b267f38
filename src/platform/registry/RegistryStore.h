#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/registry/PendingChanges.h"
#include "platform/registry/RegistryTree.h"
#include "platform/registry/SettingsFile.h"
#include "platform/registry/SettingsText.h"

namespace velkaro {

// The hierarchy of settings keys, kept in one text file (settings.reg). Every commit
// re-reads the file under its lock, applies only its own changes and replaces the file
// atomically, so that several threads and processes can write without losing each
// other's values. Reads come from the parsed file, parsed again only when its bytes
// changed. Safe to use from several threads.
class RegistryStore {
public:
    static constexpr std::string_view kFileName = "settings.reg";

    // Keeps its file in `folder` (created on the first write).
    explicit RegistryStore(std::filesystem::path folder);

    // $VELKARO_CONFIG_DIR, else $XDG_CONFIG_HOME/velkaro, else ~/.config/velkaro.
    static std::filesystem::path defaultFolder();
    // `explicitFolder` when not empty, else defaultFolder().
    static std::filesystem::path chooseFolder(std::string_view explicitFolder);

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
    [[nodiscard]] const std::filesystem::path& filePath() const { return file_.path(); }

    // The key as it stands, with the changes of this thread's open batch on top.
    [[nodiscard]] KeyView readKey(const KeyName& key);
    [[nodiscard]] bool keyExists(const KeyName& key) { return readKey(key).exists; }
    [[nodiscard]] std::vector<std::string> subkeys(const KeyName& key);
    [[nodiscard]] RegistryKeys snapshot();
    // A number that changes whenever the content that reads see changed (this object
    // wrote, or the file changed under it), so that a reader can keep what it derived
    // from the settings until then.
    [[nodiscard]] std::uint64_t contentVersion();
    // Lines of the file that could not be read at the last parse.
    [[nodiscard]] std::vector<BadLine> badLines();
    // Why the file cannot be read now (not a regular file, a symbolic link, a folder of
    // another user...), or empty. Reads meanwhile give their defaults and commits fail.
    [[nodiscard]] std::string problem();

    // Writes `changes` to the file at once, or, while this thread has a batch open, adds
    // them to the batch. False, with lastError() telling why, when the file could not be
    // written; nothing is thrown.
    bool commit(RegistryChanges changes);

    // Batches nest; the outermost end writes everything of the batch in one replace.
    // Within a batch this thread reads the file as it found it at the batch's first read
    // (with the batch's own changes on top), so that a function reading many keys looks
    // at the file once; the final write starts from the file as it is then.
    void beginBatch();
    bool endBatch();

    // A read-only store never touches the file: commits are dropped (keys that readers
    // create are not stored). For programs that must leave the settings as they are.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Number of times this object replaced the file, and parsed it.
    [[nodiscard]] std::uint64_t fileReplaceCount() const { return replaceCount_.load(); }
    [[nodiscard]] std::uint64_t fileParseCount() const { return parseCount_.load(); }
    [[nodiscard]] std::string lastError() const;

private:
    struct Batch {
        int depth = 0;
        PendingChanges pending;
        bool fileSeen = false;  // the cache was checked against the file in this batch
    };

    void refreshLocked();
    void takeContentLocked(const FileContent& content, std::int64_t readAt);
    // True when `content` is exactly what the cache holds (same bytes, or still no file).
    [[nodiscard]] bool cacheHoldsLocked(const FileContent& content) const;
    void setCacheLocked(RegistryKeys keys, std::vector<BadLine> badLines, std::string text,
                        FileContent::Status status);
    bool writeLocked(const RegistryChanges& changes);
    const PendingChanges* batchLocked() const;
    Batch* ownBatchLocked();

    std::filesystem::path folder_;
    SettingsFile file_;

    mutable std::mutex mutex_;
    RegistryKeys cache_;
    std::vector<BadLine> badLines_;
    // The bytes cache_ was parsed from (or written as), and whether there was a file.
    std::string cachedText_;
    FileContent::Status cachedStatus_ = FileContent::Status::Missing;
    std::uint64_t contentVersion_ = 0;
    FileIdentity cachedIdentity_;
    bool cacheValid_ = false;
    bool cacheTrusted_ = false;
    std::map<std::thread::id, Batch> batches_;
    std::string lastError_;
    std::string readProblem_;
    std::atomic<std::uint64_t> replaceCount_{0};
    std::atomic<std::uint64_t> parseCount_{0};
    std::atomic<bool> readOnly_{false};
};

}  // namespace velkaro
