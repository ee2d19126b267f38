/*
 * Maps the host list and its options to registry keys under the current user. One key holds the
 * entry texts, two more hold values tied to an entry by the number at the end of their names, and
 * the settings and dialog options share a fourth. The texts alone decide how many entries there
 * are, so readEntries starts from them and looks up the other values by position. Writers create
 * their keys; readers that cannot open one return defaults or an empty list.
 */
#include "hosts/HostListStore.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/RegistryBatch.h"
#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "base/RegistryList.h"

namespace velkaro {
namespace {

std::string keyPath(std::string_view relative) {
    return registry::productKey(relative);
}

// Position 3 turns "CPUSel" into "CPUSel3"; counting starts at 0, so the first entry uses
// "CPUSel0".
std::string indexed(std::string_view name, std::size_t i) {
    return fmt::format("{}{}", name, i);
}

std::string readText(RegistryKey& key, std::string_view name, std::string_view def = "") {
    std::string value;
    key.readString(std::string(name), value, def);
    return value;
}

std::uint32_t readNumber(RegistryKey& key, std::string_view name, std::uint32_t def) {
    std::uint32_t value = def;
    key.readDword(std::string(name), value, def);
    return value;
}

}  // namespace

std::vector<std::string> HostListStore::readTexts() const {
    RegistryKey key(store_);
    if (key.open(RegistryRoot::CurrentUser, keyPath(registry::kHostsList)) == 0) {
        return {};
    }
    return registry::readList(key, "Host%d");
}

// Fields whose key cannot be opened keep the values of a new HostEntry, so an entry with only a
// text is still returned.
std::vector<HostEntry> HostListStore::readEntries() const {
    const std::vector<std::string> texts = readTexts();
    std::vector<HostEntry> entries(texts.size());
    if (texts.empty()) {
        return entries;
    }
    RegistryKey information(store_);
    const bool haveInformation =
        information.open(RegistryRoot::CurrentUser, keyPath(registry::kHostsInformation)) == 1;
    RegistryKey monitor(store_);
    const bool haveMonitor =
        monitor.open(RegistryRoot::CurrentUser, keyPath(registry::kHostsMonitor)) == 1;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        HostEntry& entry = entries[i];
        entry.text = texts[i];
        if (haveInformation) {
            entry.windows = readText(information, indexed("Windows", i));
            entry.installed = readNumber(information, indexed("Installed", i), 0);
            entry.bios = readText(information, indexed("BIOS", i));
        }
        if (haveMonitor) {
            entry.cpu = readText(monitor, indexed("CPU", i));
            entry.disk = readText(monitor, indexed("Disk", i));
            entry.network = readText(monitor, indexed("Network", i));
            // A missing choice reads as kNoSelection instead of 0, so that it cannot be mistaken
            // for row 0.
            entry.cpuSel = readNumber(monitor, indexed("CPUSel", i), kNoSelection);
            entry.diskSel = readNumber(monitor, indexed("DiskSel", i), kNoSelection);
            entry.networkSel = readNumber(monitor, indexed("NetworkSel", i), kNoSelection);
        }
    }
    return entries;
}

// Entries past kMaxEntries are dropped: a list of 503 stores the first 500. Values are numbered by
// position in this vector, so after a reorder or removal each position is rewritten and the three
// keys keep matching.
void HostListStore::writeEntries(const std::vector<HostEntry>& entries) const {
    const std::size_t n = std::min(entries.size(), kMaxEntries);
    // Spans all three keys, so the texts and the values numbered after them change together.
    RegistryBatch batch(store_);
    {
        RegistryKey list(store_);
        list.create(RegistryRoot::CurrentUser, keyPath(registry::kHostsList));
        std::vector<std::string> texts;
        texts.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            texts.push_back(entries[i].text);
        }
        // Runs for an empty list too; otherwise the entries stored before would come back on the
        // next read.
        registry::writeList(list, "Host%d", texts);
    }
    // With no texts stored, readEntries returns before it opens the other two keys, so their old
    // values can stay.
    if (n == 0) {
        return;
    }
    {
        RegistryKey information(store_);
        information.create(RegistryRoot::CurrentUser, keyPath(registry::kHostsInformation));
        for (std::size_t i = 0; i < n; ++i) {
            information.writeString(indexed("Windows", i), entries[i].windows);
            information.writeDword(indexed("Installed", i), entries[i].installed);
            information.writeString(indexed("BIOS", i), entries[i].bios);
        }
    }
    RegistryKey monitor(store_);
    monitor.create(RegistryRoot::CurrentUser, keyPath(registry::kHostsMonitor));
    for (std::size_t i = 0; i < n; ++i) {
        monitor.writeString(indexed("CPU", i), entries[i].cpu);
        monitor.writeString(indexed("Disk", i), entries[i].disk);
        monitor.writeString(indexed("Network", i), entries[i].network);
        monitor.writeDword(indexed("CPUSel", i), entries[i].cpuSel);
        monitor.writeDword(indexed("DiskSel", i), entries[i].diskSel);
        monitor.writeDword(indexed("NetworkSel", i), entries[i].networkSel);
    }
}

InstanceSelections HostListStore::readSelections(std::int32_t index) const {
    InstanceSelections selections;
    RegistryKey monitor(store_);
    // The sign is tested first, because the cast to std::size_t below would turn -1 into a huge
    // number and build a value name from it.
    if (index < 0 ||
        monitor.open(RegistryRoot::CurrentUser, keyPath(registry::kHostsMonitor)) == 0) {
        return selections;
    }
    const auto i = static_cast<std::size_t>(index);
    selections.processor = readNumber(monitor, indexed("CPUSel", i), kNoSelection);
    selections.disk = readNumber(monitor, indexed("DiskSel", i), kNoSelection);
    selections.network = readNumber(monitor, indexed("NetworkSel", i), kNoSelection);
    return selections;
}

void HostListStore::writeSettings(std::uint32_t active, std::uint32_t interval) const {
    RegistryKey key(store_);
    key.create(RegistryRoot::CurrentUser, keyPath(registry::kHosts));
    key.writeDword("HostListActive", active);
    key.writeDword("HostListInterval", interval);
}

// The defaults agree on both paths: with no key the struct's 0 and 5 are returned, and a missing
// value reads as the same 0 or 5.
HostListSettings HostListStore::readSettings() const {
    HostListSettings settings;
    RegistryKey key(store_);
    if (key.open(RegistryRoot::CurrentUser, keyPath(registry::kHosts)) == 0) {
        return settings;
    }
    settings.hostListActive = readNumber(key, "HostListActive", 0);
    settings.hostListInterval = readNumber(key, "HostListInterval", 5);
    return settings;
}

// A missing key or value leaves an option at 1 until another number is stored.
AddHostOptions HostListStore::readAddHostOptions() const {
    AddHostOptions options;
    RegistryKey key(store_);
    if (key.open(RegistryRoot::CurrentUser, keyPath(registry::kHosts)) == 0) {
        return options;
    }
    options.AlwaysStoreIp = readNumber(key, "AlwaysStoreIp", 1);
    options.VerifyConnection = readNumber(key, "VerifyConnection", 1);
    return options;
}

// Shares its key with writeSettings; each writes only its own two values, so neither overwrites
// the other's.
void HostListStore::writeAddHostOptions(const AddHostOptions& options) const {
    RegistryKey key(store_);
    key.create(RegistryRoot::CurrentUser, keyPath(registry::kHosts));
    key.writeDword("AlwaysStoreIp", options.AlwaysStoreIp);
    key.writeDword("VerifyConnection", options.VerifyConnection);
}

}  // namespace velkaro
