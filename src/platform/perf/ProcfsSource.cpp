/*
 * Answers performance-counter queries from a /proc and /sys tree. Adding a counter resolves its
 * path to a kind and, for a named process, binds it to a pid and start time. Each collection
 * builds one CollectionCache, reads the query's counters through it and pushes the readings into
 * their rates, from which the formatted calls later compute values. Enumerating processes leaves
 * its listing and stat lines behind for a collection that follows closely, and a collection in
 * turn corrects the remembered command names. Entry points that touch handles or process state
 * take lock_; the private helpers rely on it being held.
 */
#include "platform/perf/ProcfsSource.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/perf/CounterNames.h"
#include "platform/perf/CounterPath.h"
#include "platform/perf/InstanceNames.h"
#include "platform/perf/ProcessListing.h"
#include "platform/perf/ProcessorTimes.h"
#include "platform/perf/ProcfsReader.h"

namespace velkaro::perf {

namespace fs = std::filesystem;
using instance_names::kTotal;

namespace procfs {

// Stat lines an enumeration read, by pid.
using EarlyStats = PidMap<EarlyStat>;

// What one collection has read so far, so that several counters share one read of a file.
struct CollectionCache {
    // With `early`, the listing and the stat lines an enumeration read a moment ago serve
    // this collection: each stat line keeps the time it was read at.
    CollectionCache(fs::path p, fs::path s, std::uint64_t now, ProcfsStatFiles& files,
                    ProcessListing& processes, ProcessorTimes& times, EarlyStats* early)
        : proc(std::move(p)),
          sys(std::move(s)),
          nowNs(now),
          statFiles(files),
          listing(processes),
          processorTimes(times),
          earlyStats(early) {
        // Marking the listing as read keeps allPids from making another pass, so the places in it
        // match the pids the early stat lines were read for.
        if (early != nullptr) pids = listing.last(), pidsRead = true;
    }
    const fs::path proc;
    const fs::path sys;
    // One time stands for the whole collection: it is the base of a reading unless a counter sets
    // a more exact or differently scaled one.
    const std::uint64_t nowNs;
    // These references are to long-lived members of the source, so open files and learned offsets
    // outlast the cache, which lives for one collection.
    ProcfsStatFiles& statFiles;
    ProcessListing& listing;
    ProcessorTimes& processorTimes;
    // Null when the collection takes its own listing. Otherwise each entry is moved out on first
    // use, so it can serve one collection only.
    EarlyStats* earlyStats;

    // Each figure has a separate flag because an empty value can also mean a failed read, which
    // must not be tried again in the same collection.
    std::optional<double> up;
    bool upRead = false;
    std::optional<CpuStat> cpu;
    bool cpuRead = false;
    std::map<std::string, std::uint64_t> meminfo, vmstat;
    bool meminfoRead = false, vmstatRead = false;
    std::vector<DiskStat> disks;
    std::vector<std::string> whole;
    bool disksRead = false;
    std::vector<NetStat> nets;
    bool netsRead = false;
    std::vector<SwapArea> swaps;
    bool swapsRead = false;
    // Must be ascending: placeOf searches it by halves, and readEveryProcess merges it with the
    // members of the collection before.
    std::vector<int> pids;
    bool pidsRead = false;
    // Stat lines by the pid's place in `pids`, read on first use.
    std::vector<std::optional<PidStat>> stats;
    // Empty until placeOf first finds a pid, then as long as `pids`. A set flag with an empty
    // entry in `stats` means the process could not be read.
    std::vector<bool> statRead;
    std::vector<std::uint64_t> statNs;                // when each was read
    std::vector<std::optional<std::uint64_t>> cpuNs;  // processor time, once asked for
    // Keyed by pid, not by place, and filled only for processes a counter asks about. A failed
    // read is kept as an empty entry.
    std::map<int, std::optional<PidMemory>> memories;
    std::map<int, std::optional<PidIo>> ios;

    const std::optional<double>& uptime() {
        if (!upRead) up = readUptime(proc), upRead = true;
        return up;
    }
    const std::optional<CpuStat>& cpuStat() {
        if (!cpuRead) cpu = readCpuStat(proc), cpuRead = true;
        return cpu;
    }
    const std::map<std::string, std::uint64_t>& mem() {
        if (!meminfoRead) {
            // A counter that needs another key must add it here too, since lookup turns an absent
            // key into 0 and not into an error.
            meminfo = readKeyValues(proc / "meminfo", {"MemTotal", "MemAvailable", "Committed_AS",
                                                       "SwapTotal", "SwapFree"});
            meminfoRead = true;
        }
        return meminfo;
    }
    const std::map<std::string, std::uint64_t>& vm() {
        if (!vmstatRead) {
            vmstat = readKeyValues(proc / "vmstat", {"pgmajfault", "pswpout"});
            vmstatRead = true;
        }
        return vmstat;
    }
    // The whole-disk names are derived from the same statistics they later filter, so both must be
    // read together.
    void readDisks() {
        if (disksRead) return;
        disks = readDiskStats(proc);
        whole = wholeDisks(sys, disks);
        disksRead = true;
    }
    const std::vector<NetStat>& net() {
        if (!netsRead) nets = readNetDev(proc), netsRead = true;
        return nets;
    }
    const std::vector<SwapArea>& swapAreas() {
        if (!swapsRead) swaps = readSwaps(proc), swapsRead = true;
        return swaps;
    }
    const std::vector<int>& allPids() {
        // All counters of a collection share this one listing, so the process count, the totals
        // and the per-process readings cover the same set of pids.
        if (!pidsRead) pids = listing.current(), pidsRead = true;
        return pids;
    }
    void forEachStat(const std::function<void(int, const std::optional<PidStat>&)>& f) const {
        // Bounded by `statRead`, not `pids`, because the per-pid vectors stay empty when no
        // process was looked up. Failed reads are passed on as empty, which tells the caller the
        // process has gone.
        for (std::size_t i = 0; i < statRead.size(); ++i) {
            if (statRead[i]) f(pids[i], stats[i]);
        }
    }
    // A process this collection's listing does not hold has ended, even where its file
    // still reads (a captured tree); listing first also closes the files of ended ones.
    const std::optional<PidStat>& stat(int pid) {
        // Static because the function returns a reference, which must outlive the call.
        static const std::optional<PidStat> kGone;
        const std::optional<std::size_t> at = placeOf(pid);
        if (!at) return kGone;
        const std::size_t i = *at;
        if (!statRead[i]) {
            // Set before reading, so a process that fails to read is not tried again by the next
            // counter.
            statRead[i] = true;
            if (EarlyStat* early = earlyStats == nullptr ? nullptr : earlyStats->find(pid)) {
                // Moving is fine since this place is never filled twice. The time kept is that of
                // the early read, so a rate divides by the interval its figures really span.
                stats[i] = std::move(early->stat);
                statNs[i] = early->atNs;
            } else {
                stats[i] = statFiles.read(pid);
                statNs[i] = nowNs;
            }
        }
        return stats[i];
    }
    // The processor time of the process in ns: the runtime of its one thread where that
    // answers for it (ProcessorTimes), else from its stat line.
    bool processorNs(int pid, std::optional<std::uint64_t> startTime, std::uint64_t ticks,
                     std::uint64_t& ns) {
        const std::optional<std::size_t> at = placeOf(pid);
        if (!at) return false;
        const std::size_t i = *at;
        // Worked out once per process and collection, so a total and a single counter of the same
        // process agree.
        if (!cpuNs[i]) {
            const std::optional<ProcessListing::Sign>& sign = listing.sign();
            // An offset means the runtime of the one thread can stand in for the whole process and
            // the stat line need not be read.
            const std::optional<std::int64_t> offset = processorTimes.offset(pid, startTime, sign);
            const std::optional<std::uint64_t> runtime =
                offset ? statFiles.readRuntime(pid) : std::nullopt;
            if (runtime) {
                // The sum is signed because the offset may be negative: a runtime of 5,000,000 ns
                // with an offset of -2,000,000 gives 3,000,000.
                cpuNs[i] =
                    static_cast<std::uint64_t>(static_cast<std::int64_t>(*runtime) + *offset);
            } else if (const std::optional<PidStat>& st = stat(pid)) {
                // In two steps, so that years of processor time do not overflow.
                const std::uint64_t spent = st->utime + st->stime;
                // With 100 ticks a second, 250 ticks give 2 * 1000000000 plus 50 * 1000000000 /
                // 100, which is 2,500,000,000 ns. Multiplying first would overflow 64 bits after
                // some 1.8e10 ticks.
                const std::uint64_t group =
                    spent / ticks * 1000000000 + spent % ticks * 1000000000 / ticks;
                // The extra file is read only when wantsRuntime asks for it. learn gets the result
                // beside the stat-line figure, or nothing when it was not wanted or could not be
                // read.
                const std::optional<std::uint64_t> first =
                    processorTimes.wantsRuntime(pid, st->startTime, st->threads)
                        ? statFiles.readRuntime(pid)
                        : std::nullopt;
                processorTimes.learn(pid, st->startTime, st->threads, group, first, sign);
                cpuNs[i] = group;
            }
        }
        // Neither the runtime nor the stat line could be read, so the process counts as gone.
        if (!cpuNs[i]) return false;
        // The start time can be compared only if a stat line was read in this collection. Where
        // the runtime answered alone, offset was given the start time instead. Totals pass no
        // start time and skip the check.
        if (startTime && statRead[i] && (!stats[i] || stats[i]->startTime != *startTime)) {
            return false;
        }
        ns = *cpuNs[i];
        return true;
    }
    // When the stat line of `pid` was read (by `stat`, called first); now if it was not.
    std::uint64_t statTime(int pid) {
        const std::optional<std::size_t> at = placeOf(pid);
        // When processor time came from the runtime file alone, no stat line was read and the time
        // of the collection applies.
        return at && statRead[*at] ? statNs[*at] : nowNs;
    }
    // The place of `pid` in this collection's listing, with the per-pid figures sized to
    // it; nothing for a pid not listed, whose kept files are closed.
    std::optional<std::size_t> placeOf(int pid) {
        // A counter asks for its pid's place several times in a row.
        if (pid == lastPid) return lastPlace;
        const std::vector<int>& listed = allPids();
        // Counters come in pid order (a Top 10 is added from a listing): try the next place
        // before searching.
        const std::size_t next = lastPlace + 1;
        // After a hit at place 4, place 5 is tried first. Before the first hit lastPid is 0 and
        // the search decides.
        const auto at = lastPid != 0 && next < listed.size() && listed[next] == pid
                            ? listed.begin() + static_cast<std::ptrdiff_t>(next)
                            : std::lower_bound(listed.begin(), listed.end(), pid);
        // The search gives the first pid not below the wanted one, so equality still has to be
        // checked. A miss leaves lastPid and lastPlace as they were.
        if (at == listed.end() || *at != pid) {
            statFiles.forget(pid);
            return std::nullopt;
        }
        // Runs on the first hit only, because the listing does not change during a collection.
        // Callers may index the per-pid vectors only after placeOf has returned a place.
        if (stats.size() != listed.size()) {
            stats.resize(listed.size());
            statRead.resize(listed.size());
            statNs.resize(listed.size());
            cpuNs.resize(listed.size());
        }
        lastPid = pid;
        lastPlace = static_cast<std::size_t>(at - listed.begin());
        return lastPlace;
    }
    int lastPid = 0;  // no process has pid 0
    std::size_t lastPlace = 0;
    const std::optional<PidMemory>& memory(int pid) {
        auto it = memories.find(pid);
        // A failed read is stored as well, so several counters of one process cost one attempt.
        if (it == memories.end()) it = memories.emplace(pid, readPidMemory(proc, pid)).first;
        return it->second;
    }
    const std::optional<PidIo>& io(int pid) {
        auto it = ios.find(pid);
        if (it == ios.end()) it = ios.emplace(pid, readPidIo(proc, pid)).first;
        return it->second;
    }
};

}  // namespace procfs

namespace {

std::uint64_t kb(std::uint64_t v) {
    return v * 1024;
}

// A key the kernel does not report counts as 0, so the counter shows nothing in use where it could
// have failed.
std::uint64_t lookup(const std::map<std::string, std::uint64_t>& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? 0 : it->second;
}

// Asked of the system once. The fallback also keeps the result above zero, which processorNs needs
// as it divides by it.
std::uint64_t ticksPerSecond() {
    static const std::uint64_t ticks = [] {
        const long t = ::sysconf(_SC_CLK_TCK);
        return t > 0 ? static_cast<std::uint64_t>(t) : 100;
    }();
    return ticks;
}

bool isRate(Form f) {
    return f == Form::PerSecond;
}

// Swap in use as a share of its size: all of it for "_Total", else the named area.
Status readPagingUsage(const std::string& instance, bool total, procfs::CollectionCache& cache,
                       Reading& out) {
    std::uint64_t size = 0, used = 0;
    if (total) {
        size = lookup(cache.mem(), "SwapTotal");
        // The free figure is capped at the size, so the unsigned subtraction cannot wrap to a huge
        // number.
        used = size - std::min(size, lookup(cache.mem(), "SwapFree"));
    } else {
        const auto& areas = cache.swapAreas();
        auto a = std::find_if(areas.begin(), areas.end(),
                              [&](const auto& s) { return s.name == instance; });
        if (a == areas.end()) return PDH_CSTATUS_NO_INSTANCE;
        size = a->sizeKb;
        used = a->usedKb;
    }
    // Whole percent, rounded down: 300 kB used of 1000 kB gives 30. A machine with no swap shows 0
    // and avoids a division by zero.
    out.value = size == 0 ? 0 : used * 100 / size;
    return kSuccess;
}

// Busy time of one processor (or all of them) against its whole time.
Status readProcessorTime(const std::string& instance, bool total, procfs::CollectionCache& cache,
                         Reading& out) {
    const std::optional<procfs::CpuStat>& st = cache.cpuStat();
    if (!st) return PDH_CSTATUS_NO_MACHINE;
    // Stays null until something matches, so a processor that is not in the file is told apart
    // from an idle one.
    const procfs::CpuTimes* t = total ? &st->all : nullptr;
    for (const auto& [n, times] : st->perCpu) {
        // Compared as text, so "3" finds cpu3 but "03" finds nothing.
        if (!total && std::to_string(n) == instance) t = &times;
    }
    if (t == nullptr) return PDH_CSTATUS_NO_INSTANCE;
    out.value = t->busy;
    // The base is the processor's own tick total, not clock time, so busy over total is a share
    // whatever the interval.
    out.base = t->total;
    return kSuccess;
}

std::uint64_t diskFigure(const procfs::DiskStat& d, Quantity quantity) {
    switch (quantity) {
        case Quantity::DiskReadBytes:
            // The kernel counts sectors of 512 bytes here, whatever the sector size of the disk
            // itself.
            return d.sectorsRead * 512;
        case Quantity::DiskWriteBytes:
            return d.sectorsWritten * 512;
        case Quantity::DiskReadTime:
            return d.readMs;
        // Stands for the write time, the one disk quantity left. A new disk quantity needs its own
        // case or it would be reported as write time.
        default:
            return d.writeMs;
    }
}

// Bytes or busy time of one whole disk, or the sum over every whole disk for "_Total"; busy
// time is measured against the elapsed time of every disk it covers.
Status readDiskCounter(const CounterKind& kind, const std::string& instance, bool total,
                       procfs::CollectionCache& cache, Reading& out) {
    cache.readDisks();
    const std::string device = instance_names::deviceOfDisk(instance);
    std::uint64_t sum = 0, count = 0;
    for (const procfs::DiskStat& d : cache.disks) {
        // The statistics also list partitions, whose traffic is already in their disk's figures.
        // Adding them would count it twice.
        const bool whole =
            std::find(cache.whole.begin(), cache.whole.end(), d.device) != cache.whole.end();
        if (!whole || (!total && d.device != device)) continue;
        ++count;
        sum += diskFigure(d, kind.quantity);
    }
    // A named disk that is absent is an error, but a total over no disks is simply 0.
    if (count == 0 && !total) return PDH_CSTATUS_NO_INSTANCE;
    out.value = sum;
    // In milliseconds, like the busy times. Two disks over 10 seconds give a base of 20000 ms, so
    // 5000 ms of combined busy time is 25 percent. Counting at least one disk keeps the base
    // moving when there are none. A rate keeps the nanosecond base that read has set.
    if (!isRate(kind.form)) out.base = cache.nowNs / 1000000 * std::max<std::uint64_t>(count, 1);
    return kSuccess;
}

Status readInterfaceBytes(Quantity quantity, const std::string& instance,
                          procfs::CollectionCache& cache, Reading& out) {
    const std::string name = instance_names::kernelInterface(instance);
    for (const procfs::NetStat& n : cache.net()) {
        if (n.name != name) continue;
        out.value = quantity == Quantity::NetReceived ? n.received : n.sent;
        return kSuccess;
    }
    // The caller resets the rate on this status, so an interface that comes back starts afresh.
    return PDH_CSTATUS_NO_INSTANCE;
}

// Bytes a process read, wrote or both; another user's process cannot be read and counts as
// none.
std::uint64_t processIo(Quantity quantity, const std::optional<procfs::PidIo>& io) {
    const std::uint64_t r = io ? io->rchar : 0, w = io ? io->wchar : 0;
    return quantity == Quantity::ProcIoRead ? r : quantity == Quantity::ProcIoWrite ? w : r + w;
}

std::uint64_t pageSize() {
    static const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uint64_t>(size) : 4096;
}

// The peak and the swapped-out share are only in status; the resident size is in stat.
bool processMemory(Quantity quantity, const std::optional<procfs::PidMemory>& m, std::uint64_t& v) {
    if (!m) return false;
    // Every quantity but the page file gets the peak resident size.
    v = kb(quantity == Quantity::ProcPageFile ? m->swapKb : m->hwmKb);
    return true;
}

// One process's share of the quantity; false when it is gone, or when `startTime` is given
// and the pid now belongs to another process.
bool processShare(Quantity quantity, procfs::CollectionCache& cache, int pid,
                  std::optional<std::uint64_t> startTime, std::uint64_t& v) {
    // Handled first because processor time can often be had without the stat line that the other
    // quantities need.
    if (quantity == Quantity::ProcCpu) {
        std::uint64_t ns = 0;
        if (!cache.processorNs(pid, startTime, ticksPerSecond(), ns)) return false;
        // Milliseconds, matching the base that readProcess, readEveryProcess and readProcessAt set
        // for this quantity.
        v = ns / 1000000;
        return true;
    }
    const std::optional<procfs::PidStat>& st = cache.stat(pid);
    // Checked for the io and memory quantities too: their records carry no start time, so only the
    // stat line can show that the pid was reused.
    if (!st || (startTime && st->startTime != *startTime)) return false;
    switch (quantity) {
        case Quantity::ProcFaults:
            v = st->minflt + st->majflt;
            return true;
        case Quantity::ProcThreads:
            v = st->threads;
            return true;
        case Quantity::ProcWorkingSet:
            v = st->rssPages * pageSize();
            return true;
        case Quantity::ProcIoRead:
        case Quantity::ProcIoWrite:
        case Quantity::ProcIoData:
            v = processIo(quantity, cache.io(pid));
            return true;
        default:
            // Every quantity without a case above ends up here and is read as a memory figure.
            return processMemory(quantity, cache.memory(pid), v);
    }
}

// One process's reading, if `pid` still names the process that started at `startTime`.
Status readProcessAt(Quantity quantity, int pid, std::uint64_t startTime,
                     procfs::CollectionCache& cache, Reading& out) {
    std::uint64_t v = 0;
    // Pid 0 must stop here: in a fresh cache placeOf would match it with the initial lastPid and
    // return place 0 without any listing.
    if (pid == 0 || !processShare(quantity, cache, pid, startTime, v)) {
        return PDH_CSTATUS_NO_INSTANCE;
    }
    out.value = v;
    // A rate of the stat line runs from the moment that line was read.
    if (quantity == Quantity::ProcCpu) out.base = cache.statTime(pid) / 1000000;
    if (quantity == Quantity::ProcFaults) out.base = cache.statTime(pid);
    return kSuccess;
}

}  // namespace

// proc() is called while the members are still being built, so whatever it reads must be declared
// ahead of listing_ and statFiles_. The core count is at least 1 even if the system call fails.
ProcfsSource::ProcfsSource(const Clock& clock, fs::path root)
    : clock_(clock),
      root_(std::move(root)),
      listing_(proc()),
      statFiles_(proc().native()),
      cores_(std::max<std::int64_t>(1, ::sysconf(_SC_NPROCESSORS_CONF))) {}

Status ProcfsSource::connectMachine(const std::string& /*machine*/) {
    // The same file decides at each collection whether the tree is alive, so connecting and
    // collecting agree.
    return procfs::readUptime(proc()) ? kSuccess : PDH_CANNOT_CONNECT_MACHINE;
}

Status ProcfsSource::openQuery(QueryHandle& query) {
    std::lock_guard g(lock_);
    query = handles_.openQuery();
    return kSuccess;
}

Status ProcfsSource::closeQuery(QueryHandle query) {
    std::lock_guard g(lock_);
    return handles_.closeQuery(query);
}

// Rebuilds the process names and the pid and start time behind each, and notes the listing for a
// collection that follows. Called with lock_ held.
void ProcfsSource::refreshProcessNames() {
    const std::vector<int>& pids = listing_.current();
    listingTaken_ = true;
    listingAt_ = clock_.steadyNow().time_since_epoch();
    // Lines left from an earlier enumeration belong to an older listing and would carry old times
    // into the next collection.
    earlyStats_.clear();
    // With the same set of processes and no command found changed, the names still hold. The
    // listing just taken remains usable by the next collection even so.
    if (!namesStale_ && namesGeneration_ == listing_.generation()) return;
    const auto nowNs = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(listingAt_).count());
    std::vector<std::string> commands;
    std::vector<ProcessRef> refs;
    commands.reserve(pids.size());
    refs.reserve(pids.size());
    // Built anew so that processes no longer listed drop out.
    PidMap<Known> known;
    known.reserve(pids.size());
    statFiles_.keepOnly([&](int pid) { return std::binary_search(pids.begin(), pids.end(), pid); });
    for (int pid : pids) {
        const Known* k = nullptr;
        if (const Known* seen = known_.find(pid)) {
            // A process seen before is not read again. If its command has changed since, a
            // collection that reads its stat line notices and marks the names stale.
            k = &(known[pid] = *seen);
        } else if (std::optional<procfs::PidStat> s = statFiles_.read(pid)) {
            // The command is copied before the next line moves the stat line away. The pointer is
            // used only within this turn, before another insertion could move the entries.
            k = &(known[pid] = Known{s->comm, s->startTime});
            earlyStats_[pid] = procfs::EarlyStat{std::move(s), nowNs};
        } else {
            // The process ended after the listing and gets neither a name nor a reference, which
            // keeps `commands` and `refs` in step.
            continue;
        }
        commands.push_back(k->comm);
        refs.push_back(ProcessRef{pid, k->startTime});
    }
    known_ = std::move(known);
    std::vector<std::string> names = instance_names::processNames(commands);
    // `refs` follows the listing, so the names are already in pid order.
    processIndex_.clear();  // its views were into the names that go now
    nextNamed_ = 0;
    // Names and references are parallel: processNamed uses a name's position to find its process.
    processInstances_ = std::move(names);
    processRefs_ = std::move(refs);
    namesStale_ = false;
    namesGeneration_ = listing_.generation();
}

bool ProcfsSource::hasIoAccounting() {
    // Negative means not yet known. The answer is kept for the life of the source.
    if (ioAccounting_ < 0) {
        std::error_code ec;
        // Our own io file answers for the kernel without listing every process; a captured
        // tree has no "self", and there the first process listed answers.
        if (fs::exists(proc() / "self" / "io", ec)) {
            ioAccounting_ = 1;
            return true;
        }
        const std::vector<int> pids = procfs::listPids(proc());
        // A tree without processes settles on no accounting.
        ioAccounting_ =
            (!pids.empty() && fs::exists(proc() / std::to_string(pids.front()) / "io", ec)) ? 1 : 0;
    }
    return ioAccounting_ == 1;
}

Status ProcfsSource::addCounter(QueryHandle query, const std::string& path,
                                CounterHandle& counter) {
    std::lock_guard g(lock_);
    if (handles_.findQuery(query) == nullptr) return PDH_INVALID_HANDLE;
    const std::optional<CounterPathView> p = splitCounterPath(path);
    if (!p) return PDH_CSTATUS_BAD_COUNTERNAME;
    const CounterKind* kind = kindOf(p->object, p->counter);
    if (kind == nullptr) return PDH_CSTATUS_NO_COUNTER;
    const bool io = kind->quantity == Quantity::ProcIoRead ||
                    kind->quantity == Quantity::ProcIoWrite ||
                    kind->quantity == Quantity::ProcIoData;
    if (io && !hasIoAccounting()) return PDH_CSTATUS_NO_COUNTER;

    Counter c;
    c.kind = kind;
    c.instance = p->instance;
    c.hasInstance = p->hasInstance;
    c.total = p->hasInstance && p->instance == kTotal;
    // A mismatch does not fail the add. The counter is accepted and each collection reports that
    // it has no such instance.
    c.instanceFits = objectHasInstances(*englishName(kind->object)) == p->hasInstance;
    c.everyProcess = kind->object == index::Process && p->hasInstance && p->instance == "*";
    if (kind->object == index::Process && p->hasInstance && !c.total && !c.everyProcess) {
        // Bound to the process that holds the name now, so a rate never mixes two processes.
        const ProcessRef* named = processNamed(c.instance);
        // The names are refreshed only on a miss, so adding many counters after one enumeration
        // lists /proc no more than needed. If the name is still unknown, the counter is added
        // unbound.
        if (named == nullptr) {
            refreshProcessNames();
            named = processNamed(c.instance);
        }
        if (named != nullptr) c.process = *named;
    }
    counter = handles_.addCounter(query, std::move(c));
    return kSuccess;
}

const ProcfsSource::ProcessRef* ProcfsSource::processNamed(std::string_view name) {
    // Counters are often added in the order the names were listed. After a match at place 7, place
    // 8 is tried first and no index is needed.
    if (nextNamed_ < processInstances_.size() && processInstances_[nextNamed_] == name) {
        return &processRefs_[nextNamed_++];
    }
    // Built on the first name out of order, and emptied by refreshProcessNames whenever the names
    // are replaced.
    if (processIndex_.empty()) {
        processIndex_.reserve(processInstances_.size());
        for (std::size_t i = 0; i < processInstances_.size(); ++i) {
            processIndex_.emplace(processInstances_[i], i);
        }
    }
    const auto it = processIndex_.find(name);
    if (it == processIndex_.end()) return nullptr;
    // Resumes the guess after this name, so a run that starts in the middle of the list needs one
    // search.
    nextNamed_ = it->second + 1;
    return &processRefs_[it->second];
}

const CounterKind* ProcfsSource::kindOf(std::string_view object, std::string_view counter) {
    // Remembers just the last lookup, which is enough when one counter is added for many instances
    // in a row. An unknown counter is remembered as null too.
    if (!lastKind_ || lastKind_->object != object || lastKind_->counter != counter) {
        lastKind_ =
            LastKind{std::string(object), std::string(counter), findCounterKind(object, counter)};
    }
    return lastKind_->kind;
}

Status ProcfsSource::removeCounter(CounterHandle counter) {
    std::lock_guard g(lock_);
    return handles_.removeCounter(counter);
}

Status ProcfsSource::collectQueryData(QueryHandle query) {
    std::lock_guard g(lock_);
    auto* q = handles_.findQuery(query);
    if (q == nullptr) return PDH_INVALID_HANDLE;
    if (q->counters.empty()) return PDH_NO_DATA;
    const auto now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(clock_.steadyNow().time_since_epoch());
    // A listing the process enumeration took a moment ago (the sampler enumerates right
    // before it collects) serves this collection too: one pass over /proc, not two.
    const bool listingFresh = listingTaken_ && now - listingAt_ <= kListingReuse;
    procfs::CollectionCache cache(proc(), sys(), static_cast<std::uint64_t>(now.count()),
                                  statFiles_, listing_, processorTimes_,
                                  listingFresh ? &earlyStats_ : nullptr);
    // The uptime file is the sign of life of the tree (and the uptime counter's value).
    if (!cache.uptime()) return PDH_CSTATUS_NO_MACHINE;
    // A listing serves one collection. The next takes its own unless an enumeration has run in
    // between.
    listingTaken_ = false;
    handles_.forEachCounter(*q, [&](Counter& c) {
        // Such a counter sets its own status and keeps one rate per process, so the single rate is
        // left alone.
        if (c.everyProcess) {
            readEveryProcess(c, cache);
            return;
        }
        Reading r;
        c.status = read(c, cache, r);
        if (c.status == kSuccess) {
            c.rate.push(r);
        } else {
            // Dropping the earlier readings keeps a later rate from spanning the gap.
            c.rate.reset();
        }
    });
    // Their stat lines may have been moved into the cache, so what remains must not be found
    // again.
    earlyStats_.clear();
    // Writes what the stat lines showed back to known_. If pid 412 now has another command or
    // start time, its entry is replaced and the next refresh rebuilds the names.
    cache.forEachStat([&](int pid, const std::optional<procfs::PidStat>& st) {
        if (!st) {
            known_.erase(pid);
            namesStale_ = true;
            return;
        }
        Known& k = known_[pid];
        if (k.startTime != st->startTime || k.comm != st->comm) {
            k = Known{st->comm, st->startTime};
            namesStale_ = true;
        }
    });
    // Without this test a query that never looked at processes would have an empty listing here
    // and lose every kept file and offset.
    if (cache.pidsRead) {
        const std::vector<int>& listed = cache.pids;
        const auto isListed = [&](int pid) {
            return std::binary_search(listed.begin(), listed.end(), pid);
        };
        statFiles_.keepOnly(isListed);
        processorTimes_.keepOnly(isListed);
    }
    // Counted only for a collection that ran to its end. The formatted calls use the number to
    // tell whether there is data yet.
    ++q->data.collections;
    return kSuccess;
}

Status ProcfsSource::read(Counter& c, procfs::CollectionCache& cache, Reading& out) {
    const bool total = c.total;
    const Quantity quantity = c.kind->quantity;
    if (!c.instanceFits) return PDH_CSTATUS_NO_INSTANCE;
    out.valid = true;
    // The default base is in nanoseconds. Counters measured against something else replace it
    // further down.
    out.base = cache.nowNs;
    switch (quantity) {
        case Quantity::Uptime: {
            const std::optional<double>& up = cache.uptime();
            if (!up) return PDH_CSTATUS_NO_MACHINE;
            // Whole seconds, with the fraction dropped: 93.7 becomes 93.
            out.value = static_cast<std::uint64_t>(*up);
            return kSuccess;
        }
        case Quantity::Processes:
            out.value = cache.allPids().size();
            return kSuccess;
        case Quantity::CommittedBytes:
            out.value = kb(lookup(cache.mem(), "Committed_AS"));
            return kSuccess;
        case Quantity::MemoryInUse: {
            const std::uint64_t total = lookup(cache.mem(), "MemTotal");
            // Capped at the total so the subtraction cannot wrap. With 16000 kB in all and 4000
            // available, the result is 12000 * 100 / 16000, or 75.
            const std::uint64_t available = std::min(total, lookup(cache.mem(), "MemAvailable"));
            out.value = total == 0 ? 0 : (total - available) * 100 / total;
            return kSuccess;
        }
        case Quantity::HardFaultPages:
            // Adds major faults and pages swapped out, both counted since boot, so the value needs
            // two collections to become a rate.
            out.value = lookup(cache.vm(), "pgmajfault") + lookup(cache.vm(), "pswpout");
            return kSuccess;
        case Quantity::PagingUsage:
            return readPagingUsage(c.instance, total, cache, out);
        case Quantity::CpuTime:
            return readProcessorTime(c.instance, total, cache, out);
        case Quantity::DiskReadBytes:
        case Quantity::DiskWriteBytes:
        case Quantity::DiskReadTime:
        case Quantity::DiskWriteTime:
            return readDiskCounter(*c.kind, c.instance, total, cache, out);
        case Quantity::NetReceived:
        case Quantity::NetSent:
            return readInterfaceBytes(quantity, c.instance, cache, out);
        default:
            // The remaining quantities belong to processes.
            return readProcess(c, cache, out);
    }
}

Status ProcfsSource::readProcess(Counter& c, procfs::CollectionCache& cache, Reading& out) {
    const Quantity quantity = c.kind->quantity;
    const bool total = c.total;
    // The kernel's own total saves reading the stat line of every process.
    if (total && quantity == Quantity::ProcThreads) {
        const std::optional<std::uint64_t> threads = procfs::readThreadTotal(cache.proc);
        if (!threads) return PDH_CSTATUS_NO_MACHINE;
        out.value = *threads;
        return kSuccess;
    }
    if (quantity == Quantity::ProcCpu) out.base = cache.nowNs / 1000000;
    if (total) {
        std::uint64_t sum = 0;
        for (int pid : cache.allPids()) {
            std::uint64_t v = 0;
            // No start time is given, as a total does not care which process holds a pid. One that
            // ended since the listing is left out of the sum.
            if (processShare(quantity, cache, pid, std::nullopt, v)) sum += v;
        }
        out.value = sum;
        return kSuccess;
    }
    return readProcessAt(quantity, c.process.pid, c.process.startTime, cache, out);
}

// Renews the member list of a "*" counter from this collection's listing and carries over the rate
// of each process that is still the same one.
void ProcfsSource::readEveryProcess(Counter& c, procfs::CollectionCache& cache) {
    const Quantity quantity = c.kind->quantity;
    std::vector<Member> last = std::move(c.members);
    c.members.clear();
    c.members.reserve(cache.allPids().size());
    std::size_t old = 0;  // both lists run in pid order
    const auto startOf = [&](Member& m, const procfs::PidStat& st) {
        m.process.startTime = st.startTime;
        m.comm = st.comm;
    };
    for (const int pid : cache.allPids()) {
        Member m;
        m.process.pid = pid;
        // A remembered process gives its start time and command without a read. Its quantity may
        // then come from another file altogether.
        const Known* known = known_.find(pid);
        if (known != nullptr) {
            m.process.startTime = known->startTime;
            m.comm = known->comm;
        } else if (const std::optional<procfs::PidStat>& st = cache.stat(pid)) {
            startOf(m, *st);
        } else {
            continue;  // ended since the listing
        }
        Reading r;
        r.valid = true;
        r.base = quantity == Quantity::ProcCpu ? cache.nowNs / 1000000 : cache.nowNs;
        m.status = readProcessAt(quantity, pid, m.process.startTime, cache, r);
        // Only a remembered start time can be out of date, so only then is a second attempt
        // worthwhile. It uses the start time and command from the current stat line.
        if (m.status == PDH_CSTATUS_NO_INSTANCE && known != nullptr) {
            // The pid may name a newer process than the one known: its stat line says.
            const std::optional<procfs::PidStat>& st = cache.stat(pid);
            if (!st) continue;
            startOf(m, *st);
            m.status = readProcessAt(quantity, pid, m.process.startTime, cache, r);
        }
        while (old < last.size() && last[old].process.pid < pid) ++old;
        // Both pid and start time must match. If pid 500 started at tick 900 before and at 7000
        // now, it is a new process and must not inherit the old rate.
        const bool same = old < last.size() && last[old].process.pid == pid &&
                          last[old].process.startTime == m.process.startTime;
        if (same) m.rate = last[old].rate;
        // Names depend on the commands of all members together, so one new or renamed member makes
        // the whole set void.
        if (!same || last[old].comm != m.comm) c.memberNames.clear();
        if (m.status == kSuccess) {
            m.rate.push(r);
        } else {
            m.rate.reset();
        }
        c.members.push_back(std::move(m));
    }
    // The counter itself succeeds even if some members failed. Their own status tells.
    c.status = kSuccess;
}

Status ProcfsSource::formattedLarge(CounterHandle counter, std::int64_t& value) {
    std::lock_guard g(lock_);
    // Set first, so a caller that gets an error is not left with an old value.
    value = 0;
    const auto* entry = handles_.findCounter(counter);
    if (entry == nullptr) return PDH_INVALID_HANDLE;
    const Counter& c = entry->data;
    return formattedValue(c.rate, c.status, handles_.queryOf(*entry).data.collections, c.kind->form,
                          cores_, value);
}

bool ProcfsSource::collectsEveryProcess(const std::string& /*machine*/) {
    return true;
}

Status ProcfsSource::formattedArray(CounterHandle counter, std::vector<InstanceValue>& out) {
    std::lock_guard g(lock_);
    out.clear();
    auto* entry = handles_.findCounter(counter);
    // Only a "*" counter has members. A counter for one process is refused here.
    if (entry == nullptr || !entry->data.everyProcess) return PDH_INVALID_HANDLE;
    Counter& c = entry->data;
    const int collections = handles_.queryOf(*entry).data.collections;
    if (collections == 0) return PDH_INVALID_DATA;
    // A member that came or changed cleared the names; one that went leaves them too many.
    if (c.memberNames.size() != c.members.size()) {
        std::vector<std::string> commands;
        commands.reserve(c.members.size());
        // In member order, because the loop below pairs names and members by position.
        for (const Member& m : c.members) commands.push_back(m.comm);
        c.memberNames = instance_names::processNames(commands);
    }
    out.reserve(c.members.size());
    for (std::size_t i = 0; i < c.members.size(); ++i) {
        std::int64_t value = 0;
        // A process whose reading failed shows 0, as a single counter of it would.
        formattedValue(c.members[i].rate, c.members[i].status, collections, c.kind->form, cores_,
                       value);
        out.push_back(InstanceValue{c.memberNames[i], value});
    }
    return kSuccess;
}

Status ProcfsSource::lookupNameByIndex(const std::string& /*machine*/, std::uint32_t index,
                                       std::string& name) {
    const std::optional<std::string_view> english = englishName(index);
    if (!english) return PDH_INVALID_ARGUMENT;
    name = std::string(*english);
    return kSuccess;
}

Status ProcfsSource::enumObjects(const std::string& /*machine*/) {
    return kSuccess;
}

// Fills in the instances of one object and returns false for an object that is unknown or cannot
// be read. Cases that break get "_Total" at the end, those that return do not.
bool ProcfsSource::instancesOf(const std::string& object, std::vector<std::string>& out) {
    out.clear();
    const std::optional<std::uint32_t> i = indexOfEnglishName(object);
    if (!i || !isKnownObject(object)) return false;
    switch (*i) {
        case index::System:
        case index::Memory:
            // These objects have no instances at all, hence no total either.
            return true;
        case index::Processor: {
            const std::optional<procfs::CpuStat> st = procfs::readCpuStat(proc());
            if (!st) return false;
            for (const auto& [n, t] : st->perCpu) out.push_back(std::to_string(n));
            break;
        }
        case index::PhysicalDisk:
            out =
                instance_names::diskNames(procfs::wholeDisks(sys(), procfs::readDiskStats(proc())));
            break;
        case index::NetworkInterface: {
            std::vector<std::pair<std::string, bool>> ifaces;
            for (const procfs::NetStat& n : procfs::readNetDev(proc())) {
                ifaces.emplace_back(n.name, procfs::interfaceUp(sys(), n.name));
            }
            out = instance_names::interfaceNames(ifaces);
            return true;  // no "_Total" for interfaces
        }
        case index::PagingFile:
            for (const procfs::SwapArea& a : procfs::readSwaps(proc())) out.push_back(a.name);
            break;
        case index::Process:
            // Also leaves a fresh listing and stat lines for a collection that follows closely.
            refreshProcessNames();
            out = processInstances_;
            break;
        default:
            return false;
    }
    out.emplace_back(kTotal);
    return true;
}

Status ProcfsSource::enumObjectItems(const std::string& /*machine*/, const std::string& object,
                                     std::vector<std::string>& instances,
                                     std::vector<std::string>& counters) {
    std::lock_guard g(lock_);
    counters.clear();
    if (!instancesOf(object, instances)) return PDH_CSTATUS_NO_OBJECT;
    counters = counterNamesOf(object);
    if (equalNoCase(object, *englishName(index::Process)) && !hasIoAccounting()) {
        // Keeps the list in line with addCounter, which refuses the io counters on a kernel
        // without this accounting.
        std::erase_if(counters, [](const std::string& n) { return n.starts_with("IO "); });
    }
    return kSuccess;
}

}  // namespace velkaro::perf
