#include "platform/registry/RegistryStore.h"

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/io/ConfigHome.h"

namespace velkaro {

RegistryStore::RegistryStore(std::filesystem::path folder)
    : folder_(std::move(folder)), file_(folder_ / std::string(kFileName)) {}

std::filesystem::path RegistryStore::defaultFolder() {
    if (const char* dir = std::getenv("VELKARO_CONFIG_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    return io::configHome() / "velkaro";
}

std::filesystem::path RegistryStore::chooseFolder(std::string_view explicitFolder) {
    return explicitFolder.empty() ? defaultFolder() : std::filesystem::path(explicitFolder);
}

namespace {

std::int64_t wallClockNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// File times are coarse (a few milliseconds, on some file systems seconds): a file
// changed in place within that tick after we read it would look unchanged. So a parse of
// a file that was modified shortly before it was read is used once, not trusted.
constexpr std::int64_t kRacyWindowNs = 2'000'000'000;

}  // namespace

void RegistryStore::refreshLocked() {
    Batch* batch = ownBatchLocked();
    if (batch != nullptr && batch->fileSeen && cacheValid_) {
        return;  // the batch reads the file as it found it first
    }
    if (!cacheValid_ || !cacheTrusted_ || file_.identity() != cachedIdentity_) {
        std::int64_t readAt = wallClockNs();
        takeContentLocked(file_.read(), readAt);
    }
    if (batch != nullptr) {
        batch->fileSeen = cacheValid_;
    }
}

bool RegistryStore::cacheHoldsLocked(const FileContent& content) const {
    return cacheValid_ && content.status == cachedStatus_ && content.text == cachedText_;
}

void RegistryStore::setCacheLocked(RegistryKeys keys, std::vector<BadLine> badLines,
                                   std::string text, FileContent::Status status) {
    cache_ = std::move(keys);
    badLines_ = std::move(badLines);
    cachedText_ = std::move(text);
    cachedStatus_ = status;
    ++contentVersion_;
}

void RegistryStore::takeContentLocked(const FileContent& content, std::int64_t readAt) {
    readProblem_ = content.error;
    if (content.status == FileContent::Status::Failed) {
        if (cacheValid_) {
            setCacheLocked({}, {}, {}, FileContent::Status::Failed);
        }
        cacheValid_ = false;  // reads give their defaults; the next read tries again
        return;
    }
    // Reading is cheap and parsing is not: the same bytes give the same keys.
    if (!cacheHoldsLocked(content)) {
        ParsedSettings parsed;
        if (content.status == FileContent::Status::Read) {
            parsed = parseSettingsText(content.text);
            parseCount_.fetch_add(1);
        }
        setCacheLocked(std::move(parsed.keys), std::move(parsed.badLines), content.text,
                       content.status);
    }
    cachedIdentity_ = content.identity;
    cacheValid_ = true;
    cacheTrusted_ = !content.identity.exists || readAt - content.identity.mtimeNs > kRacyWindowNs;
}

const PendingChanges* RegistryStore::batchLocked() const {
    auto it = batches_.find(std::this_thread::get_id());
    return it == batches_.end() ? nullptr : &it->second.pending;
}

RegistryStore::Batch* RegistryStore::ownBatchLocked() {
    auto it = batches_.find(std::this_thread::get_id());
    return it == batches_.end() ? nullptr : &it->second;
}

KeyView RegistryStore::readKey(const KeyName& key) {
    std::lock_guard lock(mutex_);
    refreshLocked();
    KeyView view;
    if (auto it = cache_.find(key); it != cache_.end()) {
        view.exists = true;
        view.values = it->second;
    }
    if (const PendingChanges* pending = batchLocked()) {
        pending->overlay(view, key);
    }
    return view;
}

std::vector<std::string> RegistryStore::subkeys(const KeyName& key) {
    std::lock_guard lock(mutex_);
    refreshLocked();
    if (const PendingChanges* pending = batchLocked(); pending && !pending->empty()) {
        RegistryKeys view = cache_;
        applyChanges(view, pending->changes());
        return subkeyNames(view, key);
    }
    return subkeyNames(cache_, key);
}

RegistryKeys RegistryStore::snapshot() {
    std::lock_guard lock(mutex_);
    refreshLocked();
    RegistryKeys view = cache_;
    if (const PendingChanges* pending = batchLocked()) {
        applyChanges(view, pending->changes());
    }
    return view;
}

std::vector<BadLine> RegistryStore::badLines() {
    std::lock_guard lock(mutex_);
    refreshLocked();
    return badLines_;
}

std::uint64_t RegistryStore::contentVersion() {
    std::lock_guard lock(mutex_);
    refreshLocked();
    return contentVersion_;
}

std::string RegistryStore::problem() {
    std::lock_guard lock(mutex_);
    refreshLocked();
    return readProblem_;
}

std::string RegistryStore::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

bool RegistryStore::commit(RegistryChanges changes) {
    if (readOnly_.load()) {
        return true;  // a reader that keeps the file as it is: nothing to write
    }
    std::lock_guard lock(mutex_);
    if (auto it = batches_.find(std::this_thread::get_id()); it != batches_.end()) {
        it->second.pending.append(std::move(changes));
        return true;
    }
    return writeLocked(changes);
}

void RegistryStore::beginBatch() {
    std::lock_guard lock(mutex_);
    ++batches_[std::this_thread::get_id()].depth;
}

bool RegistryStore::endBatch() {
    std::lock_guard lock(mutex_);
    auto it = batches_.find(std::this_thread::get_id());
    if (it == batches_.end()) {
        return true;
    }
    if (--it->second.depth > 0) {
        return true;
    }
    RegistryChanges changes = it->second.pending.take();
    batches_.erase(it);
    return writeLocked(changes);
}

bool RegistryStore::writeLocked(const RegistryChanges& changes) {
    if (changes.empty()) {
        return true;
    }
    auto fail = [this](std::string error) {
        lastError_ = std::move(error);
        return false;
    };
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        return fail("cannot create folder " + folder_.string() + ": " + ec.message());
    }
    std::string error = file_.folderProblem();
    if (!error.empty()) {
        return fail(error);  // not even a lock file goes into another user's folder
    }
    auto fileLock = FileLock::acquire(file_.lockPath(), error);
    if (!fileLock) {
        return fail(error);
    }
    // Someone else may have written since our last read: start from the file as it is.
    std::int64_t readAt = wallClockNs();
    FileContent content = file_.read();
    if (content.status == FileContent::Status::Failed) {
        return fail(content.error);  // never replace what we could not read
    }
    takeContentLocked(content, readAt);  // parses only when the bytes are new to us
    if (!badLines_.empty() && !file_.keepBackup(content.text, error)) {
        return fail(error);  // the unreadable part must survive somewhere first
    }
    file_.removeStaleTemporaries();
    // The changes go straight into the cache (no copy of 500 rules to compare with); a
    // failed replace leaves the cache to be read again from the file.
    const bool changed = applyChanges(cache_, changes);
    if (content.status == FileContent::Status::Read && badLines_.empty() && !changed) {
        return true;
    }
    std::string text = formatSettingsText(cache_);
    if (!file_.replace(text, error)) {
        setCacheLocked({}, {}, {}, FileContent::Status::Failed);
        cacheValid_ = false;
        return fail(error);
    }
    replaceCount_.fetch_add(1);
    // The file is ours and its inode stays in use while it is the current file, so its
    // identity names exactly this content.
    RegistryKeys keys = std::move(cache_);
    setCacheLocked(std::move(keys), {}, std::move(text), FileContent::Status::Read);
    readProblem_.clear();
    cachedIdentity_ = file_.identity();
    cacheValid_ = true;
    cacheTrusted_ = true;
    return true;
}

}  // namespace velkaro
