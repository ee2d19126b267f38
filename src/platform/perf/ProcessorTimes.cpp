#include "platform/perf/ProcessorTimes.h"

namespace velkaro::perf::procfs {

std::optional<std::int64_t> ProcessorTimes::offset(
    int pid, std::optional<std::uint64_t> startTime,
    const std::optional<ProcessListing::Sign>& sign) const {
    const auto it = byPid_.find(pid);
    if (!sign || it == byPid_.end() || (startTime && it->second.startTime != *startTime) ||
        !it->second.offsetNs || !(it->second.sign == *sign)) {
        return std::nullopt;
    }
    return it->second.offsetNs;
}

bool ProcessorTimes::wantsRuntime(int pid, std::uint64_t startTime, std::uint64_t threads) const {
    if (threads != 1) return false;
    const auto it = byPid_.find(pid);
    return it != byPid_.end() && it->second.startTime == startTime &&
           it->second.statLines >= kStatLinesFirst;
}

void ProcessorTimes::learn(int pid, std::uint64_t startTime, std::uint64_t threads,
                           std::uint64_t groupNs, std::optional<std::uint64_t> runtimeNs,
                           const std::optional<ProcessListing::Sign>& sign) {
    Entry& e = byPid_[pid];
    if (e.startTime != startTime) e = Entry{startTime, 0, std::nullopt, {}};
    ++e.statLines;
    e.offsetNs.reset();
    if (threads == 1 && runtimeNs && sign) {
        e.offsetNs = static_cast<std::int64_t>(groupNs) - static_cast<std::int64_t>(*runtimeNs);
        e.sign = *sign;
    }
}

}  // namespace velkaro::perf::procfs
