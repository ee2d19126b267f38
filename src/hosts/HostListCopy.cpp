/*
 * Edits a host list in memory and stores it as a whole. load fills the copy from the settings and
 * the store, the editing methods change only the copy's entries, and storeHostList writes switches
 * and entries back together. Positions count from 0, and an index outside the entries changes
 * nothing.
 */
#include "hosts/HostListCopy.h"

#include "base/AppSettings.h"
#include "base/RegistryBatch.h"
#include "hosts/HostListStore.h"

namespace velkaro {

HostListCopy HostListCopy::load(const AppSettings& settings, RegistryStore& store) {
    HostListCopy copy;
    copy.hostListActive = settings.hosts.hostListActive.load();
    copy.hostListInterval = settings.hosts.hostListInterval.load();
    copy.fleetActive = settings.hosts.fleetActive.load();
    copy.entries = HostListStore(store).readEntries();
    return copy;
}

bool HostListCopy::full() const {
    return entries.size() >= HostListStore::kMaxEntries;
}

bool HostListCopy::append(HostEntry entry) {
    if (full()) {
        return false;
    }
    entry.cpuSel = entry.diskSel = entry.networkSel = kNoSelection;
    entries.push_back(std::move(entry));
    return true;
}

void HostListCopy::replace(std::size_t index, HostEntry entry) {
    if (index >= entries.size()) {
        return;
    }
    entry.cpuSel = entry.diskSel = entry.networkSel = kNoSelection;
    entries[index] = std::move(entry);
}

void HostListCopy::remove(std::size_t index) {
    if (index < entries.size()) {
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

std::optional<std::size_t> HostListCopy::moveEntry(int from, int onto) {
    const auto n = static_cast<int>(entries.size());
    if (from < 0 || from >= n || onto < 0 || onto >= n || onto == from || onto == from + 1) {
        return std::nullopt;
    }
    HostEntry moving = std::move(entries[static_cast<std::size_t>(from)]);
    entries.erase(entries.begin() + from);
    // Erasing moves the later entries up by one, so a target below the moved entry loses one. With
    // A B C D, moving 0 onto 2 leaves B C D, inserts at 1 and gives B A C D; moving 3 onto 1 keeps
    // 1 and gives A D B C.
    const int at = onto > from ? onto - 1 : onto;
    entries.insert(entries.begin() + at, std::move(moving));
    return static_cast<std::size_t>(at);
}

void HostListCopy::choose(std::size_t index, InstanceChooser chooser, std::uint32_t row) {
    if (index >= entries.size()) {
        return;
    }
    selectionOf(entries[index], chooser) = row;
}

bool storeHostList(const HostListCopy& copy, AppSettings& settings, RegistryStore& store) {
    // Opened before both writes and finished after them, so that switches and entries are stored
    // together; writeEntries opens its own batch inside this one.
    RegistryBatch batch(store);
    SettingWrites writes;
    writes.word(SettingId::HostListActive, copy.hostListActive)
        .word(SettingId::HostListInterval, copy.hostListInterval)
        .word(SettingId::FleetActive, copy.fleetActive);
    settings.save(store, writes);
    HostListStore(store).writeEntries(copy.entries);
    return batch.finish();
}

}  // namespace velkaro
