#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/ResourceModel.h"
#include "platform/time/Clock.h"

namespace velkaro {

// One presented sample: the twelve values as rules compare them, and when it was taken.
struct HistoryPoint {
    Clock::SteadyTime at;
    Clock::WallTime wall;
    std::array<std::int32_t, kResourceCount> values{};
};

// A rule that fired on the host, for the resource it named.
struct HistoryFiring {
    Clock::SteadyTime at;
    Clock::WallTime wall;
    ResourceKind resource = ResourceKind::CpuLoad;
    std::string rule;
};

// A trigger value a rule watches on the host (the rule's own or the global one).
struct HistoryTrigger {
    ResourceKind resource = ResourceKind::CpuLoad;
    std::uint32_t value = 0;
    std::string rule;
    friend bool operator==(const HistoryTrigger&, const HistoryTrigger&) = default;
};

// A whole copy of the history, oldest first.
struct HistorySnapshot {
    std::string hostName;
    std::string hostAddress;
    std::vector<HistoryPoint> points;
    std::vector<HistoryFiring> firings;
    std::vector<HistoryTrigger> triggers;
};

// The last half hour of presented samples of the connected host, with the firings of its
// rules and the triggers they watch, so that the operator can see how the host got where
// it is. It starts again when samples of another host arrive. The sampler adds to it, the
// rule evaluator marks it, the History window copies it; each call takes a short lock.
class SampleHistory {
public:
    static constexpr std::chrono::minutes kSpan{30};
    // No sample cycle is shorter than a second, so this many never cut the half hour.
    static constexpr std::size_t kCapacity = 1800;
    static constexpr std::size_t kFiringCapacity = 1000;

    void add(const std::string& hostName, const std::string& hostAddress, Clock::SteadyTime at,
             Clock::WallTime wall, const ResourceSample& sample);
    // Both are dropped unless `hostAddress` is the host the history is about: a pass of the
    // evaluator may end just after the sampler moved on to another host.
    void recordFiring(const std::string& hostAddress, Clock::SteadyTime at, Clock::WallTime wall,
                      ResourceKind resource, const std::string& rule);
    void setActiveTriggers(const std::string& hostAddress, std::vector<HistoryTrigger> triggers);

    [[nodiscard]] HistorySnapshot snapshot() const;
    // Grows with every change, so a window can tell cheaply whether to copy again.
    [[nodiscard]] std::uint64_t version() const { return version_.load(); }

private:
    void startAgainLocked(const std::string& hostName, const std::string& hostAddress);
    void dropOlderThanLocked(Clock::SteadyTime newest);

    mutable std::mutex mutex_;
    std::string hostName_;
    std::string hostAddress_;
    std::deque<HistoryPoint> points_;
    std::deque<HistoryFiring> firings_;
    std::vector<HistoryTrigger> triggers_;
    std::atomic<std::uint64_t> version_{0};
};

}  // namespace velkaro
