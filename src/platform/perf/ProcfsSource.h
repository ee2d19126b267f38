#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/perf/CounterKinds.h"
#include "platform/perf/HandleTable.h"
#include "platform/perf/HostRegistry.h"
#include "platform/perf/PidMap.h"
#include "platform/perf/ProcessListing.h"
#include "platform/perf/ProcessorTimes.h"
#include "platform/perf/ProcfsReader.h"
#include "platform/perf/ProcfsStatFiles.h"
#include "platform/perf/RateCounter.h"
#include "platform/perf/Source.h"
#include "platform/registry/RegistryValue.h"
#include "platform/time/Clock.h"

namespace velkaro::perf {

namespace procfs {
struct CollectionCache;
// A stat line that a process enumeration read, and when (steady clock, in ns).
struct EarlyStat {
    std::optional<PidStat> stat;
    std::uint64_t atNs = 0;
};
}  // namespace procfs

// This machine's counters, read straight from /proc and /sys under `root` ("/" for the
// machine itself; tests give a captured tree). Every machine name is this machine: the
// router decides which names are local. Rates and percentages are formed between the last
// two collections of a query, timed with `clock`; after the first collection they read 0.
class ProcfsSource : public Source, public RemoteRegistry {
public:
    explicit ProcfsSource(const Clock& clock, std::filesystem::path root = "/");
    ProcfsSource(const ProcfsSource&) = delete;
    ProcfsSource& operator=(const ProcfsSource&) = delete;

    Status connectMachine(const std::string& machine) override;
    Status openQuery(QueryHandle& query) override;
    Status closeQuery(QueryHandle query) override;
    Status addCounter(QueryHandle query, const std::string& path, CounterHandle& counter) override;
    Status removeCounter(CounterHandle counter) override;
    Status collectQueryData(QueryHandle query) override;
    Status formattedLarge(CounterHandle counter, std::int64_t& value) override;
    bool collectsEveryProcess(const std::string& machine) override;
    Status formattedArray(CounterHandle counter, std::vector<InstanceValue>& out) override;
    Status lookupNameByIndex(const std::string& machine, std::uint32_t index,
                             std::string& name) override;
    Status enumObjects(const std::string& machine) override;
    Status enumObjectItems(const std::string& machine, const std::string& object,
                           std::vector<std::string>& instances,
                           std::vector<std::string>& counters) override;

    bool readKey(const std::string& machine, RegistryRoot root, const std::string& path,
                 RegistryValues& out) override;
    // What the tree tells about the machine (kernel, distribution, firmware date, install
    // time).
    [[nodiscard]] HostFacts hostFacts() const;

private:
    struct ProcessRef {
        int pid = 0;
        std::uint64_t startTime = 0;
    };
    // One process of a counter for every process, as its last collection found it.
    struct Member {
        ProcessRef process;
        std::string comm;
        RateCounter rate;
        Status status = kSuccess;
    };
    struct Counter {
        const CounterKind* kind = nullptr;
        std::string instance;
        bool hasInstance = false;
        bool total = false;        // the instance is "_Total"
        bool instanceFits = true;  // an instance given where the object has them, or none
        ProcessRef process;        // bound at addition for a single process
        RateCounter rate;
        Status status = kSuccess;
        bool everyProcess = false;    // the instance is "*": the members hold the values
        std::vector<Member> members;  // in pid order
        // The members' instance names, made when first asked for after the members changed.
        std::vector<std::string> memberNames;
    };
    struct Query {
        int collections = 0;
    };

    [[nodiscard]] std::filesystem::path proc() const { return root_ / "proc"; }
    [[nodiscard]] std::filesystem::path sys() const { return root_ / "sys"; }
    // Instance names of the object in the order the machine lists them, or false.
    bool instancesOf(const std::string& object, std::vector<std::string>& out);
    void refreshProcessNames();
    bool hasIoAccounting();
    Status read(Counter& c, procfs::CollectionCache& cache, Reading& out);
    Status readProcess(Counter& c, procfs::CollectionCache& cache, Reading& out);
    // Reads every process the collection lists into the counter's members; a process keeps
    // its last reading while its pid still names it. A process seen before is known by its
    // command and start, so only what the counter needs is read of it.
    void readEveryProcess(Counter& c, procfs::CollectionCache& cache);

    const Clock& clock_;
    const std::filesystem::path root_;
    std::mutex lock_;
    HandleTable<Query, Counter> handles_;  // under lock_
    // Command name and start of every process seen, refreshed by each collection that
    // reads it, so that listing the processes reads only those that are new.
    struct Known {
        std::string comm;
        std::uint64_t startTime = 0;
    };
    PidMap<Known> known_;
    // Instance names of the processes in pid order and the process each names, built again
    // only when the listing or a process's command changed.
    std::vector<std::string> processInstances_;
    std::vector<ProcessRef> processRefs_;
    // The process an instance name names now, or nullptr.
    const ProcessRef* processNamed(std::string_view name);
    // Places by name (views into processInstances_), made by the first look-up that the
    // listing's order does not answer: a Top 10 asks in that order and never needs it.
    std::unordered_map<std::string_view, std::size_t> processIndex_;
    std::size_t nextNamed_ = 0;  // where the next look-up by name looks first
    bool namesStale_ = true;     // until first built
    std::uint64_t namesGeneration_ = 0;
    // The processes of /proc. The listing and the stat lines of the last process
    // enumeration serve the next collection if it follows within kListingReuse.
    procfs::ProcessListing listing_;
    static constexpr std::chrono::milliseconds kListingReuse{100};
    bool listingTaken_ = false;
    std::chrono::steady_clock::duration listingAt_{};
    PidMap<procfs::EarlyStat> earlyStats_;
    procfs::ProcessorTimes processorTimes_;
    // The stat files of the processes, kept open between collections.
    procfs::ProcfsStatFiles statFiles_;
    int ioAccounting_ = -1;  // unknown, 0, 1
    // The kind of the last counter added, by its object and counter names: the Top 10 adds
    // one counter for every process, each of the same kind.
    struct LastKind {
        std::string object, counter;
        const CounterKind* kind = nullptr;
    };
    std::optional<LastKind> lastKind_;  // under lock_
    const CounterKind* kindOf(std::string_view object, std::string_view counter);
    const std::int64_t cores_;
};

}  // namespace velkaro::perf
