#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro::perf {

// The Linux quantities behind the counters every source serves.
enum class Quantity {
    Uptime,           // System\System Up Time: seconds since boot
    Processes,        // System\Processes: number of processes
    CommittedBytes,   // Memory\Committed Bytes: Committed_AS, bytes
    MemoryInUse,      // Memory\% Memory In Use: (MemTotal - MemAvailable) / MemTotal
    HardFaultPages,   // Memory\Pages/sec: major faults + pages swapped out, per second
    PagingUsage,      // Paging File\% Usage: swap used / swap size
    CpuTime,          // Processor\% Processor Time: busy share of the processor's time
    DiskReadBytes,    // PhysicalDisk\Disk Read Bytes/sec
    DiskWriteBytes,   // PhysicalDisk\Disk Write Bytes/sec
    DiskReadTime,     // PhysicalDisk\% Disk Read Time: time spent reading / elapsed time
    DiskWriteTime,    // PhysicalDisk\% Disk Write Time
    NetReceived,      // Network Interface\Bytes Received/sec
    NetSent,          // Network Interface\Bytes Sent/sec
    ProcCpu,          // Process\% Processor Time: user + system time / elapsed (100 per core)
    ProcIoRead,       // Process\IO Read Bytes/sec: rchar
    ProcIoWrite,      // Process\IO Write Bytes/sec: wchar
    ProcIoData,       // Process\IO Data Bytes/sec: rchar + wchar
    ProcFaults,       // Process\Page Faults/sec: minor + major faults
    ProcPageFile,     // Process\Page File Bytes: VmSwap
    ProcWorkingSet,   // Process\Working Set: VmRSS
    ProcWorkingPeak,  // Process\Working Set Peak: VmHWM
    ProcThreads,      // Process\Thread Count (for "_Total": every thread of the host)
};

// How a value is formed from the readings of two collections.
enum class Form {
    Instant,         // the latest reading
    PerSecond,       // growth of the reading per second between the two collections
    Percent,         // growth of the reading as a share of the growth of its base, 0 to 100
    PercentPerCore,  // as Percent, but up to 100 per processor (a process's processor time)
};

struct CounterKind {
    std::uint32_t object;
    std::uint32_t counter;
    Quantity quantity;
    Form form;
};

// The counter of an object, both named by their English names (without regard to case);
// nullptr when no source serves it.
const CounterKind* findCounterKind(std::string_view object, std::string_view counter);
// English names of the counters of an object.
std::vector<std::string> counterNamesOf(std::string_view object);
// Whether the object is one that sources serve, and whether it has instances.
bool isKnownObject(std::string_view object);
bool objectHasInstances(std::string_view object);

}  // namespace velkaro::perf
