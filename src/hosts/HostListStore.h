#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/HostEntry.h"

namespace velkaro {

class RegistryStore;

// The Add Host dialog's two options, kept beside the list.
struct AddHostOptions {
    std::uint32_t AlwaysStoreIp = 1;
    std::uint32_t VerifyConnection = 1;
};

// HostListActive and HostListInterval as stored.
struct HostListSettings {
    std::uint32_t hostListActive = 0;
    std::uint32_t hostListInterval = 5;
};

// The host list in the settings store. Holds no state: every call opens the keys it needs,
// reads or writes, and closes them, so readers always see the list as last stored.
class HostListStore {
public:
    static constexpr std::size_t kMaxEntries = 500;

    explicit HostListStore(RegistryStore& store) : store_(store) {}

    // Entry texts in list order, up to the first empty one, at most 500.
    [[nodiscard]] std::vector<std::string> readTexts() const;
    [[nodiscard]] std::vector<HostEntry> readEntries() const;
    // Writes the list (ended by an empty value), its information and monitor values as one
    // commit. Values an earlier, longer list left behind stay and are never read.
    void writeEntries(const std::vector<HostEntry>& entries) const;
    // The stored choices of entry `index`, each 255 when missing (or for a negative index).
    [[nodiscard]] InstanceSelections readSelections(std::int32_t index) const;
    void writeSettings(std::uint32_t active, std::uint32_t interval) const;
    [[nodiscard]] HostListSettings readSettings() const;

    [[nodiscard]] AddHostOptions readAddHostOptions() const;
    void writeAddHostOptions(const AddHostOptions& options) const;

private:
    RegistryStore& store_;
};

}  // namespace velkaro
