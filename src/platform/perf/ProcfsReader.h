#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro::perf::procfs {

// Readers of the files of one /proc and /sys tree (the machine's own, or a captured copy).
// Each returns what it could read; a missing or malformed file gives an empty result.

struct CpuTimes {
    std::uint64_t busy = 0;   // user + nice + system + irq + softirq + steal, in ticks
    std::uint64_t total = 0;  // busy + idle + iowait
};
// Element 0 is the whole machine ("cpu"), then "cpu0", "cpu1", ... by their number.
struct CpuStat {
    CpuTimes all;
    std::vector<std::pair<int, CpuTimes>> perCpu;
};
std::optional<CpuStat> readCpuStat(const std::filesystem::path& proc);

// "Key: value kB" lines of /proc/meminfo (values in kB as written) and "key value" lines
// of /proc/vmstat; with `wanted`, only those keys (vmstat has some two hundred lines, and a
// collection asks for two of them).
std::map<std::string, std::uint64_t> readKeyValues(
    const std::filesystem::path& file, std::initializer_list<std::string_view> wanted = {});

std::optional<double> readUptime(const std::filesystem::path& proc);
// The figures of /proc/loadavg after the load averages.
struct LoadAvg {
    std::optional<std::uint64_t> threads;  // every thread: the total of "running/total"
    std::optional<std::uint64_t> lastPid;  // the pid handed out last
};
LoadAvg readLoadAvg(const std::filesystem::path& proc);
// Every thread of the machine.
std::optional<std::uint64_t> readThreadTotal(const std::filesystem::path& proc);

struct DiskStat {
    std::string device;
    std::uint64_t sectorsRead = 0, readMs = 0, sectorsWritten = 0, writeMs = 0;
};
std::vector<DiskStat> readDiskStats(const std::filesystem::path& proc);
// Whole disks of the machine: entries of /sys/block that stand for storage (not loop, ram,
// zram, device-mapper or md devices), in the order of `stats`.
std::vector<std::string> wholeDisks(const std::filesystem::path& sys,
                                    const std::vector<DiskStat>& stats);

struct NetStat {
    std::string name;
    std::uint64_t received = 0, sent = 0;
};
std::vector<NetStat> readNetDev(const std::filesystem::path& proc);
// IFF_UP of /sys/class/net/NAME/flags; an interface whose flags cannot be read counts as up.
bool interfaceUp(const std::filesystem::path& sys, const std::string& name);

struct SwapArea {
    std::string name;
    std::uint64_t sizeKb = 0, usedKb = 0;
};
std::vector<SwapArea> readSwaps(const std::filesystem::path& proc);

// Process ids in /proc, ascending.
std::vector<int> listPids(const std::filesystem::path& proc);

struct PidStat {
    std::string comm;
    std::uint64_t utime = 0, stime = 0;  // ticks
    std::uint64_t minflt = 0, majflt = 0;
    std::uint64_t threads = 0;
    std::uint64_t startTime = 0;  // ticks after boot; tells a reused pid apart
    std::uint64_t rssPages = 0;   // resident set, in pages
};
std::optional<PidStat> readPidStat(const std::filesystem::path& proc, int pid);
// Parses the text of /proc/PID/stat; the command name may hold spaces and parentheses.
std::optional<PidStat> parsePidStat(std::string_view text);

struct PidMemory {
    std::uint64_t rssKb = 0, hwmKb = 0, swapKb = 0;
};
std::optional<PidMemory> readPidMemory(const std::filesystem::path& proc, int pid);

struct PidIo {
    std::uint64_t rchar = 0, wchar = 0;
};
// Nothing when the file cannot be read (another user's process).
std::optional<PidIo> readPidIo(const std::filesystem::path& proc, int pid);

// The whole text of a small file, or nothing: one open, one read and one close.
std::optional<std::string> readSmallFile(const std::filesystem::path& file);
// The whole text of an open file, read from its start.
std::optional<std::string> readWhole(int fd);

}  // namespace velkaro::perf::procfs
