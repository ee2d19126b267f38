/*
 * Gives access to one registry key at a time through a snapshot: opening a key loads its values
 * into view_, and reads are answered from there without asking the store again. Writes and
 * deletions change the snapshot and also queue a change in pending_, so later reads see them
 * before the store does. commit() hands the whole queue to the store, and close() and the
 * destructor go through it. state_ decides what is allowed: reads need an open key, changes need a
 * local one, so a remote key never has anything queued.
 */
#include "base/RegistryKey.h"

namespace velkaro {

namespace {

const RegistryValue* findValue(const RegistryValues& values, std::string_view name) {
    // The result points into the passed map, so it must not be kept across a change to that map.
    auto it = values.find(std::string(name));
    return it == values.end() ? nullptr : &it->second;
}

}  // namespace

RegistryKey::RegistryKey(RegistryStore& store, RemoteRegistry* remote)
    : store_(store), remote_(remote) {}

RegistryKey::~RegistryKey() {
    close();
}

int RegistryKey::openLocal(RegistryRoot root, std::string_view path, bool createMissing) {
    // Closing comes first because it commits what is still queued for the previous key. A failed
    // open therefore leaves the object closed, not back on the old key.
    close();
    if (!isValidKeyPath(path)) {
        return 0;
    }
    KeyName key{root, normalizeKeyPath(path)};
    KeyView view = store_.readKey(key);
    if (!view.exists) {
        if (!createMissing) {
            return 0;
        }
        // The creation is queued like a write and stands ahead of the values written later. The
        // key gets created at the commit even when no value follows.
        pending_.push_back(RegistryChange{RegistryChange::Op::CreateKey, key, {}, {}});
        view.exists = true;
    }
    key_ = std::move(key);
    view_ = std::move(view);
    state_ = State::Local;
    return 1;
}

int RegistryKey::create(RegistryRoot root, std::string_view path) {
    return openLocal(root, path, true);
}

int RegistryKey::open(RegistryRoot root, std::string_view path) {
    return openLocal(root, path, false);
}

int RegistryKey::openRemote(RegistryRoot root, std::string_view path, std::string_view machine) {
    close();
    if (remote_ == nullptr || !isValidKeyPath(path)) {
        return 0;
    }
    KeyName key{root, normalizeKeyPath(path)};
    RegistryValues values;
    if (!remote_->readKey(std::string(machine), root, key.path, values)) {
        return 0;
    }
    key_ = std::move(key);
    view_ = KeyView{true, std::move(values)};
    state_ = State::Remote;
    return 1;
}

bool RegistryKey::commit() {
    if (pending_.empty()) {
        return true;
    }
    // The queue is emptied before the result is known, so changes of a failed commit are not sent
    // again by a later commit() or close().
    RegistryChanges changes = std::move(pending_);
    pending_.clear();
    return store_.commit(std::move(changes));
}

void RegistryKey::close() {
    if (state_ == State::Local) {
        commit();  // failures of a settings write are not the caller's concern here
    }
    pending_.clear();
    view_ = KeyView{};
    state_ = State::Closed;
}

int RegistryKey::readDword(std::string_view name, std::uint32_t& out, std::uint32_t def) {
    // The default goes in first, so each failing path below can simply return 0.
    out = def;
    const RegistryValue* v = isOpen() ? findValue(view_.values, name) : nullptr;
    if (v == nullptr) {
        return 0;
    }
    switch (v->kind) {
        case RegistryValue::Kind::Dword:
            out = v->dword;
            return 1;
        case RegistryValue::Kind::Binary: {
            // Raw data of up to four bytes is taken as a little-endian number.
            if (v->bytes.empty() || v->bytes.size() > 4) {
                return 0;
            }
            std::uint32_t n = 0;
            // Byte k lands at bit 8 * k: the bytes 10 02 (hex) give 0x10 + 0x0200 = 528. Missing
            // high bytes count as zero.
            for (std::size_t k = 0; k < v->bytes.size(); ++k) {
                n |= static_cast<std::uint32_t>(v->bytes[k]) << (8 * k);
            }
            out = n;
            return 1;
        }
        // Eight bytes are too long for a DWORD, and a text is not a number.
        case RegistryValue::Kind::Qword:
        case RegistryValue::Kind::String:
            return 0;
    }
    return 0;
}

int RegistryKey::readString(std::string_view name, std::string& out, std::string_view def) {
    out.assign(def);
    const RegistryValue* v = isOpen() ? findValue(view_.values, name) : nullptr;
    if (v == nullptr || v->kind != RegistryValue::Kind::String) {
        return 0;
    }
    // The stored data is the text and its terminating zero.
    if (v->text.size() + 1 > kStringReadLimit) {
        return 0;
    }
    out.assign(v->text.c_str());  // up to the first zero byte
    return 1;
}

int RegistryKey::write(std::string_view name, RegistryValue value) {
    if (state_ != State::Local) {
        return 0;
    }
    // The snapshot takes a copy here; the move into the queue has to come second, as it gives the
    // value away.
    view_.values.insert_or_assign(std::string(name), value);
    pending_.push_back(
        RegistryChange{RegistryChange::Op::SetValue, key_, std::string(name), std::move(value)});
    return 1;
}

int RegistryKey::writeDword(std::string_view name, std::uint32_t value) {
    RegistryValue v;
    v.kind = RegistryValue::Kind::Dword;
    v.dword = value;
    return write(name, std::move(v));
}

int RegistryKey::writeString(std::string_view name, std::string_view value) {
    RegistryValue v;
    v.kind = RegistryValue::Kind::String;
    v.text.assign(value);
    return write(name, std::move(v));
}

int RegistryKey::deleteValue(std::string_view name) {
    // The check uses the snapshot, so a value written but not yet committed can be deleted too;
    // both changes then stay queued in the order they were made.
    if (state_ != State::Local || findValue(view_.values, name) == nullptr) {
        return 0;
    }
    view_.values.erase(std::string(name));
    pending_.push_back(
        RegistryChange{RegistryChange::Op::DeleteValue, key_, std::string(name), {}});
    return 1;
}

}  // namespace velkaro
