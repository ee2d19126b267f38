#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry/RegistryStore.h"
#include "platform/registry/RegistryValue.h"

namespace velkaro {

// One open settings key, or none. Results are 1 for success and 0 for failure; reads never
// fail towards the caller: a key that is not open, a missing value or a value that does
// not fit give the caller's default.
//
// Writes are collected and committed once, when the key is closed (or destroyed), so a
// dialog's OK is one file replace. A key is used by one thread only.
class RegistryKey {
public:
    // Reads of a string are limited to this many bytes, the terminating zero included.
    static constexpr std::size_t kStringReadLimit = 16300;

    explicit RegistryKey(RegistryStore& store, RemoteRegistry* remote = nullptr);
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens the key, creating it and every missing key above it.
    int create(RegistryRoot root, std::string_view path);
    // Opens an existing key; 0 when it is missing.
    int open(RegistryRoot root, std::string_view path);
    // Opens a key of another machine's registry, read only: its writes fail.
    int openRemote(RegistryRoot root, std::string_view path, std::string_view machine);
    // Commits the collected writes and closes the key.
    void close();
    // Commits the collected writes now, keeping the key open. False when the settings file
    // could not be written (the store's lastError() says why); true when nothing was
    // pending.
    bool commit();

    [[nodiscard]] bool isOpen() const { return state_ != State::Closed; }

    // 1 when the stored value was used, 0 when `out` took the default.
    int readDword(std::string_view name, std::uint32_t& out, std::uint32_t def);
    int readString(std::string_view name, std::string& out, std::string_view def);
    int writeDword(std::string_view name, std::uint32_t value);
    int writeString(std::string_view name, std::string_view value);
    // 0 when the key is not writable or has no such value.
    int deleteValue(std::string_view name);

    // The key's values as this key sees them (its own pending writes included).
    [[nodiscard]] const RegistryValues& values() const { return view_.values; }

private:
    enum class State { Closed, Local, Remote };

    int openLocal(RegistryRoot root, std::string_view path, bool createMissing);
    int write(std::string_view name, RegistryValue value);

    RegistryStore& store_;
    RemoteRegistry* remote_;
    State state_ = State::Closed;
    KeyName key_;
    KeyView view_;
    RegistryChanges pending_;
};

}  // namespace velkaro
