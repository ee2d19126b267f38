#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velkaro::perf::instance_names {

// Instance names as every source gives them, so that the same machine looks the same
// whichever source reads it.

inline constexpr const char* kTotal = "_Total";

// Command names of the processes in ascending pid order -> instance names, unique whatever
// names the processes chose: the first holder of a name keeps it; the second and later become
// "name#1", "name#2", ..., skipping every number whose name a process has for its own.
std::vector<std::string> processNames(const std::vector<std::string>& commands);

// Whole disks -> "0 sda", "1 sdb", ...: numbered in the order of their names, shorter
// names first ("vda" < "vdb" < "vdaa", "nvme0n1" < "nvme10n1").
std::vector<std::string> diskNames(std::vector<std::string> devices);
// "1 sdb" -> "sdb"; a name without the number is returned as it is.
std::string deviceOfDisk(const std::string& instance);

// Interfaces in the kernel's order with whether each is up -> instance names: those that
// are up first, then the others, each group in the kernel's order; the loopback ("lo")
// last, named "lo (Loopback)".
std::vector<std::string> interfaceNames(const std::vector<std::pair<std::string, bool>>& ifaces);
// "lo (Loopback)" -> "lo"; any other name is the kernel's own.
std::string kernelInterface(const std::string& instance);

}  // namespace velkaro::perf::instance_names
