#include "platform/perf/PcpMetrics.h"

namespace velkaro::perf::pcp {

namespace {

Term t(const char* metric, Unit unit, int sign = 1) {
    return Term{metric, unit, sign};
}

std::vector<Term> cpuBusy(const std::string& prefix) {
    std::vector<Term> out;
    for (const char* part : {"user", "nice", "sys", "intr", "steal"}) {
        out.push_back(Term{prefix + part, Unit::Millis, 1});
    }
    return out;
}

}  // namespace

Plan planFor(Quantity q, bool total) {
    Plan p;
    switch (q) {
        case Quantity::Uptime:
            p.value = {t("kernel.all.uptime", Unit::Seconds)};
            break;
        case Quantity::Processes:
            p.value = {t("proc.nprocs", Unit::Count)};
            break;
        case Quantity::CommittedBytes:
            p.value = {t("mem.util.committed_AS", Unit::Bytes)};
            break;
        case Quantity::SwapPages:
            p.value = {t("mem.vmstat.pswpin", Unit::Count), t("mem.vmstat.pswpout", Unit::Count)};
            break;
        case Quantity::PagingUsage:
            p.ratio = true;
            p.baseKind = Base::Terms;
            if (total) {
                p.value = {t("swap.used", Unit::Bytes)};
                p.base = {t("swap.length", Unit::Bytes)};
            } else {
                p.perInstance = true;
                p.value = {t("swapdev.length", Unit::Bytes), t("swapdev.free", Unit::Bytes, -1)};
                p.base = {t("swapdev.length", Unit::Bytes)};
            }
            break;
        case Quantity::CpuTime: {
            const std::string prefix = total ? "kernel.all.cpu." : "kernel.percpu.cpu.";
            p.perInstance = !total;
            p.baseKind = Base::Terms;
            p.value = cpuBusy(prefix);
            p.base = cpuBusy(prefix);
            p.base.push_back(Term{prefix + "idle", Unit::Millis, 1});
            p.base.push_back(Term{prefix + "wait.total", Unit::Millis, 1});
            break;
        }
        case Quantity::DiskReadBytes:
        case Quantity::DiskWriteBytes:
        case Quantity::DiskReadTime:
        case Quantity::DiskWriteTime: {
            const std::string prefix = total ? "disk.all." : "disk.dev.";
            p.perInstance = !total;
            const bool time = q == Quantity::DiskReadTime || q == Quantity::DiskWriteTime;
            const bool read = q == Quantity::DiskReadBytes || q == Quantity::DiskReadTime;
            const std::string name = time ? (read ? "read_rawactive" : "write_rawactive")
                                          : (read ? "read_bytes" : "write_bytes");
            p.value = {Term{prefix + name, time ? Unit::Millis : Unit::Bytes, 1}};
            if (time) p.baseKind = Base::DiskTimeMillis;
            break;
        }
        case Quantity::NetReceived:
            p.perInstance = true;
            p.value = {t("network.interface.in.bytes", Unit::Bytes)};
            break;
        case Quantity::NetSent:
            p.perInstance = true;
            p.value = {t("network.interface.out.bytes", Unit::Bytes)};
            break;
        case Quantity::ProcThreads:
            if (total) {
                // Every thread of the host: the kernel's count of scheduling entities.
                p.value = {t("kernel.all.nprocs", Unit::Count)};
                return p;
            }
            p.value = {t("proc.psinfo.threads", Unit::Count)};
            break;
        case Quantity::ProcCpu:
            p.value = {t("proc.psinfo.utime", Unit::Millis), t("proc.psinfo.stime", Unit::Millis)};
            p.baseKind = Base::TimeMillis;
            break;
        case Quantity::ProcIoRead:
            p.value = {t("proc.io.rchar", Unit::Bytes)};
            break;
        case Quantity::ProcIoWrite:
            p.value = {t("proc.io.wchar", Unit::Bytes)};
            break;
        case Quantity::ProcIoData:
            p.value = {t("proc.io.rchar", Unit::Bytes), t("proc.io.wchar", Unit::Bytes)};
            break;
        case Quantity::ProcFaults:
            p.value = {t("proc.psinfo.minflt", Unit::Count), t("proc.psinfo.maj_flt", Unit::Count)};
            break;
        case Quantity::ProcPageFile:
            p.value = {t("proc.memory.vmswap", Unit::Bytes)};
            break;
        case Quantity::ProcWorkingSet:
            p.value = {t("proc.memory.vmrss", Unit::Bytes)};
            break;
        case Quantity::ProcWorkingPeak:
            p.value = {t("proc.memory.vmhwm", Unit::Bytes)};
            break;
    }
    // Per-process quantities are per instance; "_Total" sums every process.
    if (p.value.front().metric.starts_with("proc.") && q != Quantity::Processes) {
        p.perInstance = true;
    }
    return p;
}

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

}  // namespace velkaro::perf::pcp
