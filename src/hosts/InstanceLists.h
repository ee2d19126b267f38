#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/HostEntry.h"

namespace velkaro {

// The instance lists of a host-list entry (cpu, disk, network): each name followed by one
// line feed, "All" standing for the whole resource. Built from what the host enumerates.

// Processors: "_Total" (any name holding "Total") becomes "All", "All" is added when
// missing, and a host with one processor gets "All" alone.
std::string processorList(const std::vector<std::string>& instances);
// Disks: the same, without adding "All".
std::string diskList(const std::vector<std::string>& instances);
// Network interfaces: "_" becomes "/", the loopback is left out.
std::string networkList(const std::vector<std::string>& instances);

// The names of a list in the order stored.
std::vector<std::string> instanceNames(std::string_view list);
// The names as the instance choosers show them, in the instance order of the main window's
// boxes (instanceLess), so that a stored position means the same name everywhere.
std::vector<std::string> instanceChoices(std::string_view list);

enum class InstanceChooser { Processor, Disk, Network };

// An entry's instance list and stored choice for one chooser.
const std::string& instanceListOf(const HostEntry& entry, InstanceChooser chooser);
std::uint32_t& selectionOf(HostEntry& entry, InstanceChooser chooser);
std::uint32_t selectionOf(const HostEntry& entry, InstanceChooser chooser);

// The chooser row a stored selection shows: with no choice stored, "All" for processors
// and disks and the first name for network; otherwise the stored position. -1 when there
// is no such row.
int chooserRow(const std::vector<std::string>& choices, InstanceChooser chooser,
               std::uint32_t selection);
// A chooser is offered only when its list holds more than a line feed.
[[nodiscard]] inline bool chooserEnabled(std::string_view list) {
    return list.size() > 1;
}

}  // namespace velkaro
