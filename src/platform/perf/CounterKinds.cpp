/*
 * Maps an object and counter, given by English name, to the Linux quantity behind them and the
 * form of the value. One constant table answers everything here: `findCounterKind` turns names
 * into indices and matches rows, while the other functions compare the object's name with that of
 * each index. Only CounterNames.h holds the texts.
 */
#include "platform/perf/CounterKinds.h"

#include "platform/perf/CounterNames.h"
#include "platform/perf/CounterPath.h"

namespace velkaro::perf {

namespace {

using namespace index;

// A row is found by both indices, since a counter may recur: ProcessorTime is Percent under
// Processor but PercentPerCore under Process. The row order is also the order `counterNamesOf`
// lists.
constexpr CounterKind kKinds[] = {
    {System, SystemUpTime, Quantity::Uptime, Form::Instant},
    {System, Processes, Quantity::Processes, Form::Instant},
    {Memory, CommittedBytes, Quantity::CommittedBytes, Form::Instant},
    {Memory, MemoryInUse, Quantity::MemoryInUse, Form::Instant},
    {Memory, PagesPerSec, Quantity::HardFaultPages, Form::PerSecond},
    {PagingFile, PagingFileUsage, Quantity::PagingUsage, Form::Instant},
    {Processor, ProcessorTime, Quantity::CpuTime, Form::Percent},
    {PhysicalDisk, DiskReadBytesPerSec, Quantity::DiskReadBytes, Form::PerSecond},
    {PhysicalDisk, DiskWriteBytesPerSec, Quantity::DiskWriteBytes, Form::PerSecond},
    {PhysicalDisk, DiskReadTime, Quantity::DiskReadTime, Form::Percent},
    {PhysicalDisk, DiskWriteTime, Quantity::DiskWriteTime, Form::Percent},
    {NetworkInterface, BytesReceivedPerSec, Quantity::NetReceived, Form::PerSecond},
    {NetworkInterface, BytesSentPerSec, Quantity::NetSent, Form::PerSecond},
    {index::Process, ProcessorTime, Quantity::ProcCpu, Form::PercentPerCore},
    {index::Process, IoReadBytesPerSec, Quantity::ProcIoRead, Form::PerSecond},
    {index::Process, IoWriteBytesPerSec, Quantity::ProcIoWrite, Form::PerSecond},
    {index::Process, IoDataBytesPerSec, Quantity::ProcIoData, Form::PerSecond},
    {index::Process, PageFaultsPerSec, Quantity::ProcFaults, Form::PerSecond},
    {index::Process, PageFileBytes, Quantity::ProcPageFile, Form::Instant},
    {index::Process, WorkingSet, Quantity::ProcWorkingSet, Form::Instant},
    {index::Process, WorkingSetPeak, Quantity::ProcWorkingPeak, Form::Instant},
    {index::Process, ThreadCount, Quantity::ProcThreads, Form::Instant},
};

bool nameIs(std::string_view name, std::uint32_t i) {
    const std::optional<std::string_view> english = englishName(i);
    return english && equalNoCase(name, *english);
}

}  // namespace

// Each name is looked up once, then the table is matched by index: the Top 10 adds a
// counter per process, and comparing every kind's names by text showed in that.
const CounterKind* findCounterKind(std::string_view object, std::string_view counter) {
    const std::optional<std::uint32_t> o = indexOfEnglishName(object);
    // An unknown object spares the second look-up and leaves `c` empty too, so one check covers
    // both names. "Process" and "% Processor Time" give 230 and 6, the ProcCpu row.
    const std::optional<std::uint32_t> c = o ? indexOfEnglishName(counter) : std::nullopt;
    if (!c) return nullptr;
    for (const CounterKind& k : kKinds) {
        if (k.object == *o && k.counter == *c) return &k;
    }
    return nullptr;
}

std::vector<std::string> counterNamesOf(std::string_view object) {
    std::vector<std::string> out;
    for (const CounterKind& k : kKinds) {
        // Dereferenced unchecked: every counter in kKinds needs its entry in kCounterNames.
        if (nameIs(object, k.object)) out.emplace_back(*englishName(k.counter));
    }
    return out;
}

bool isKnownObject(std::string_view object) {
    // A name in the table is not enough: "Objects" has an index but no row, so it is not known.
    return !counterNamesOf(object).empty();
}

bool objectHasInstances(std::string_view object) {
    // Unknown names give true as well, so the answer means something only for objects that
    // `isKnownObject` accepts.
    return !(nameIs(object, System) || nameIs(object, Memory));
}

}  // namespace velkaro::perf
