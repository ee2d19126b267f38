/*
 * Keeps per pid the gap between group time and runtime that learn works out, which offset hands
 * back only under an equal sign, while learn's count of stat lines decides wantsRuntime.
 */
#include "platform/perf/ProcessorTimes.h"

namespace velkaro::perf::procfs {

std::optional<std::int64_t> ProcessorTimes::offset(
    int pid, std::optional<std::uint64_t> startTime,
    const std::optional<ProcessListing::Sign>& sign) const {
    const Entry* e = byPid_.find(pid);
    if (!sign || e == nullptr || (startTime && e->startTime != *startTime) || !e->offsetNs ||
        !(e->sign == *sign)) {
        return std::nullopt;
    }
    return e->offsetNs;
}

bool ProcessorTimes::wantsRuntime(int pid, std::uint64_t startTime, std::uint64_t threads) const {
    if (threads != 1) return false;
    const Entry* e = byPid_.find(pid);
    // Two calls of learn bring statLines to 2, so the third line comes with a runtime.
    return e != nullptr && e->startTime == startTime && e->statLines >= kStatLinesFirst;
}

void ProcessorTimes::learn(int pid, std::uint64_t startTime, std::uint64_t threads,
                           std::uint64_t groupNs, std::optional<std::uint64_t> runtimeNs,
                           const std::optional<ProcessListing::Sign>& sign) {
    Entry& e = byPid_[pid];
    if (e.startTime != startTime) e = Entry{startTime, 0, std::nullopt, {}};
    ++e.statLines;
    // A line without a usable runtime must not leave the earlier offset in force.
    e.offsetNs.reset();
    if (threads == 1 && runtimeNs && sign) {
        // Signed, since the runtime may be ahead: 500 less 520 gives -20.
        e.offsetNs = static_cast<std::int64_t>(groupNs) - static_cast<std::int64_t>(*runtimeNs);
        e.sign = *sign;
    }
}

}  // namespace velkaro::perf::procfs
