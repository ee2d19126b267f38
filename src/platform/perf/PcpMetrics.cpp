/*
 * Translates each monitored quantity into the PCP metrics that yield it, with their units, their
 * signs and the kind of base they are measured against. planFor is the entry point: it hands
 * paging, processor and disk quantities to their own builders, makes the memory plan itself and
 * looks up the rest in a fixed table. instanceMetricOf names one metric to stand for a quantity's
 * instances. everyMetricName runs both over the whole range of quantities, so the list of names
 * follows the plans. Nothing here talks to PCP, and the two static tables are built once, on first
 * use.
 */
#include "platform/perf/PcpMetrics.h"

#include <set>

namespace velkaro::perf::pcp {

namespace {

Term t(const char* metric, Unit unit, int sign = 1) {
    return Term{metric, unit, sign};
}

// The same five parts serve as the value and as the start of the base in processorPlan, so busy
// time is always contained in the whole.
std::vector<Term> cpuBusy(const std::string& prefix) {
    std::vector<Term> out;
    for (const char* part : {"user", "nice", "sys", "intr", "steal"}) {
        out.push_back(Term{prefix + part, Unit::Millis, 1});
    }
    return out;
}

// A quantity read from the same metrics for one instance and for "_Total".
struct FixedPlan {
    Quantity quantity;
    std::vector<Term> value;
    // A table row names its base only when it differs from this one, or when it must also give the
    // field after it.
    Base baseKind = Base::Time;
    // Rows of per-process metrics leave this false, because planFor sets it from the "proc."
    // prefix.
    bool perInstance = false;
};

// Rows with two terms are sums: ProcCpu adds user and system time, ProcIoData adds bytes read and
// written.
const std::vector<FixedPlan>& fixedPlans() {
    static const std::vector<FixedPlan> plans = {
        {Quantity::Uptime, {t("kernel.all.uptime", Unit::Seconds)}},
        {Quantity::Processes, {t("proc.nprocs", Unit::Count)}},
        {Quantity::CommittedBytes, {t("mem.util.committed_AS", Unit::Bytes)}},
        {Quantity::HardFaultPages,
         {t("mem.vmstat.pgmajfault", Unit::Count), t("swap.pagesout", Unit::Count)}},
        {Quantity::NetReceived, {t("network.interface.in.bytes", Unit::Bytes)}, Base::Time, true},
        {Quantity::NetSent, {t("network.interface.out.bytes", Unit::Bytes)}, Base::Time, true},
        {Quantity::ProcThreads, {t("proc.psinfo.threads", Unit::Count)}},
        {Quantity::ProcCpu,
         {t("proc.psinfo.utime", Unit::Millis), t("proc.psinfo.stime", Unit::Millis)},
         Base::TimeMillis},
        {Quantity::ProcIoRead, {t("proc.io.rchar", Unit::Bytes)}},
        {Quantity::ProcIoWrite, {t("proc.io.wchar", Unit::Bytes)}},
        {Quantity::ProcIoData, {t("proc.io.rchar", Unit::Bytes), t("proc.io.wchar", Unit::Bytes)}},
        {Quantity::ProcFaults,
         {t("proc.psinfo.minflt", Unit::Count), t("proc.psinfo.maj_flt", Unit::Count)}},
        {Quantity::ProcPageFile, {t("proc.memory.vmswap", Unit::Bytes)}},
        {Quantity::ProcWorkingSet, {t("proc.memory.vmrss", Unit::Bytes)}},
        {Quantity::ProcWorkingPeak, {t("proc.memory.vmhwm", Unit::Bytes)}},
    };
    return plans;
}

Plan fixedPlan(Quantity q, bool total) {
    Plan p;
    // Tested before the table, whose row for this quantity reads proc.psinfo.threads process by
    // process. The metric used instead does not start with "proc.", so planFor does not mark the
    // plan per instance.
    if (q == Quantity::ProcThreads && total) {
        // Every thread of the host: the kernel's count of scheduling entities.
        p.value = {t("kernel.all.nprocs", Unit::Count)};
        return p;
    }
    for (const FixedPlan& f : fixedPlans()) {
        if (f.quantity != q) continue;
        p.value = f.value;
        p.baseKind = f.baseKind;
        p.perInstance = f.perInstance;
        break;
    }
    // A quantity without a row comes back with no value terms, which planFor allows for before it
    // looks at the first term.
    return p;
}

// Swap in use as a share of swap size.
Plan pagingPlan(bool total) {
    Plan p;
    p.ratio = true;
    p.baseKind = Base::Terms;
    if (total) {
        p.value = {t("swap.used", Unit::Bytes)};
        p.base = {t("swap.length", Unit::Bytes)};
    } else {
        p.perInstance = true;
        // Used space is derived by the negative sign: a device of 1000 bytes with 750 free gives
        // 250, against a base of 1000, a quarter in use.
        p.value = {t("swapdev.length", Unit::Bytes), t("swapdev.free", Unit::Bytes, -1)};
        p.base = {t("swapdev.length", Unit::Bytes)};
    }
    return p;
}

// Busy time of the processors against their whole time.
Plan processorPlan(bool total) {
    const std::string prefix = total ? "kernel.all.cpu." : "kernel.percpu.cpu.";
    Plan p;
    p.perInstance = !total;
    p.baseKind = Base::Terms;
    p.value = cpuBusy(prefix);
    p.base = cpuBusy(prefix);
    // Idle and wait time join only the base, so waiting counts as not busy. With 30 ms busy, 60
    // idle and 10 waiting, the value is 30 and the base 100.
    p.base.push_back(Term{prefix + "idle", Unit::Millis, 1});
    p.base.push_back(Term{prefix + "wait.total", Unit::Millis, 1});
    return p;
}

// Bytes per second, or busy time against the elapsed time of the disks it covers.
Plan diskPlan(Quantity q, bool total) {
    const std::string prefix = total ? "disk.all." : "disk.dev.";
    const bool time = q == Quantity::DiskReadTime || q == Quantity::DiskWriteTime;
    const bool read = q == Quantity::DiskReadBytes || q == Quantity::DiskReadTime;
    // The name is put together from both choices: DiskWriteTime for the total becomes
    // "disk.all.write_rawactive", DiskReadBytes for one disk "disk.dev.read_bytes".
    const std::string name = time ? (read ? "read_rawactive" : "write_rawactive")
                                  : (read ? "read_bytes" : "write_bytes");
    Plan p;
    p.perInstance = !total;
    p.value = {Term{prefix + name, time ? Unit::Millis : Unit::Bytes, 1}};
    // Byte quantities keep the Plan's default base kind; only active time is set against the
    // disks' elapsed milliseconds.
    if (time) p.baseKind = Base::DiskTimeMillis;
    return p;
}

}  // namespace

Plan planFor(Quantity q, bool total) {
    Plan p;
    switch (q) {
        case Quantity::PagingUsage:
            p = pagingPlan(total);
            break;
        // The total flag plays no part here. With 16 GB of physical memory and 4 GB available, the
        // value is 12 and the base 16, or 0.75.
        case Quantity::MemoryInUse:
            p.ratio = true;
            p.baseKind = Base::Terms;
            p.value = {t("mem.physmem", Unit::Bytes), t("mem.util.available", Unit::Bytes, -1)};
            p.base = {t("mem.physmem", Unit::Bytes)};
            break;
        case Quantity::CpuTime:
            p = processorPlan(total);
            break;
        case Quantity::DiskReadBytes:
        case Quantity::DiskWriteBytes:
        case Quantity::DiskReadTime:
        case Quantity::DiskWriteTime:
            p = diskPlan(q, total);
            break;
        default:
            p = fixedPlan(q, total);
            break;
    }
    // Per-process quantities are per instance; "_Total" sums every process.
    if (!p.value.empty() && p.value.front().metric.starts_with("proc.") &&
        q != Quantity::Processes) {
        // Processes is left out although its metric, proc.nprocs, has the same prefix, since it is
        // one count for the host. The emptiness test must come first, as front() on an empty
        // vector is undefined.
        p.perInstance = true;
    }
    return p;
}

// Quantities that share a set of instances share one answer, whichever of them is asked for. The
// default also covers quantities without instances, such as Uptime, so a name returned here does
// not show that a quantity has any.
std::string instanceMetricOf(Quantity q) {
    switch (q) {
        case Quantity::CpuTime:
            return "kernel.percpu.cpu.idle";
        case Quantity::DiskReadBytes:
        case Quantity::DiskWriteBytes:
        case Quantity::DiskReadTime:
        case Quantity::DiskWriteTime:
            return "disk.dev.read_bytes";
        case Quantity::NetReceived:
        case Quantity::NetSent:
            return "network.interface.in.bytes";
        case Quantity::PagingUsage:
            return "swapdev.length";
        default:
            return "proc.psinfo.cmd";
    }
}

const std::vector<std::string>& everyMetricName() {
    static const std::vector<std::string> names = [] {
        // The set removes the many repeats between plans and leaves the names sorted. The seeds
        // include names no plan yields, such as hinv.ncpu and proc.psinfo.ppid.
        std::set<std::string> all{
            "hinv.ncpu",           "network.interface.up", "kernel.uname.release",
            "kernel.uname.distro", "disk.dev.read_bytes",  "proc.psinfo.cmd",
            "proc.psinfo.ppid"};
        // ProcThreads is the upper bound, so an enumerator placed after it would be missed until
        // this line changes.
        for (int q = 0; q <= static_cast<int>(Quantity::ProcThreads); ++q) {
            const auto quantity = static_cast<Quantity>(q);
            all.insert(instanceMetricOf(quantity));
            // Both forms are needed because their metrics can differ: CpuTime gives
            // kernel.percpu.cpu names for one and kernel.all.cpu names for the other.
            for (bool total : {false, true}) {
                const Plan p = planFor(quantity, total);
                for (const auto* terms : {&p.value, &p.base}) {
                    for (const Term& term : *terms) all.insert(term.metric);
                }
            }
        }
        return std::vector<std::string>(all.begin(), all.end());
    }();
    return names;
}

}  // namespace velkaro::perf::pcp
