#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/HostEntry.h"
#include "hosts/InstanceLists.h"

namespace velkaro {

class AppSettings;
class RegistryStore;

// The Host List dialog's working copy: the round-robin switch, its interval, the fleet
// mode switch and the entries, changed only here until the operator confirms, then
// stored in one commit.
struct HostListCopy {
    std::uint32_t hostListActive = 0;
    std::uint32_t hostListInterval = 5;
    std::uint32_t fleetActive = 0;
    std::vector<HostEntry> entries;

    // The copy of what is stored: the switch and interval in memory, the entries on file.
    static HostListCopy load(const AppSettings& settings, RegistryStore& store);

    [[nodiscard]] bool full() const;
    // Appends the entry with no instances chosen; false when the list is full.
    bool append(HostEntry entry);
    // The entry at `index` becomes `entry`, with no instances chosen.
    void replace(std::size_t index, HostEntry entry);
    void remove(std::size_t index);
    // Moves the entry `from` to just before the entry `onto`; dropping an entry on itself,
    // on the entry just below it, or outside the entries leaves the order as it was.
    // Returns the entry's new position, or nothing when nothing moved.
    std::optional<std::size_t> moveEntry(int from, int onto);
    // Stores a chooser's row as the entry's choice of that resource.
    void choose(std::size_t index, InstanceChooser chooser, std::uint32_t row);
};

// Stores HostListActive, HostListInterval and FleetActive (in memory at once, where the
// round-robin and the start-up read them) and the entries, as one commit. False when the file could
// not be written.
bool storeHostList(const HostListCopy& copy, AppSettings& settings, RegistryStore& store);

}  // namespace velkaro
