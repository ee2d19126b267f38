/*
 * Keeps points, firings and triggers for one host address at a time, all under one mutex. Only add
 * can change that address, and doing so empties the three lists; firings and triggers that arrive
 * for another address are ignored. Changes raise the version, and snapshot copies everything under
 * the same lock, so its lists belong together.
 */
#include "monitor/SampleHistory.h"

namespace velkaro {

void SampleHistory::add(const std::string& hostName, const std::string& hostAddress,
                        Clock::SteadyTime at, Clock::WallTime wall, const ResourceSample& sample) {
    // Filled before the lock is taken, so readers wait only for the push and the trimming.
    HistoryPoint point{at, wall, {}};
    for (ResourceKind kind : kAllResources) {
        point.values[indexOf(kind)] = sample.value32(kind);
    }
    std::lock_guard lock(mutex_);
    if (hostAddress != hostAddress_) {
        startAgainLocked(hostName, hostAddress);
    }
    // The same machine under another of its names is still the same history.
    hostName_ = hostName;
    points_.push_back(point);
    dropOlderThanLocked(at);
    ++version_;
}

void SampleHistory::recordFiring(const std::string& hostAddress, Clock::SteadyTime at,
                                 Clock::WallTime wall, ResourceKind resource,
                                 const std::string& rule) {
    std::lock_guard lock(mutex_);
    // The empty check matters before the first add, when the stored address is empty too and would
    // match.
    if (hostAddress.empty() || hostAddress != hostAddress_) {
        return;
    }
    firings_.push_back(HistoryFiring{at, wall, resource, rule});
    while (firings_.size() > kFiringCapacity) {
        firings_.pop_front();
    }
    ++version_;
}

void SampleHistory::setActiveTriggers(const std::string& hostAddress,
                                      std::vector<HistoryTrigger> triggers) {
    std::lock_guard lock(mutex_);
    if (hostAddress.empty() || hostAddress != hostAddress_ || triggers == triggers_) {
        return;
    }
    triggers_ = std::move(triggers);
    ++version_;
}

HistorySnapshot SampleHistory::snapshot() const {
    std::lock_guard lock(mutex_);
    return HistorySnapshot{hostName_,
                           hostAddress_,
                           {points_.begin(), points_.end()},
                           {firings_.begin(), firings_.end()},
                           triggers_};
}

void SampleHistory::startAgainLocked(const std::string& hostName, const std::string& hostAddress) {
    hostName_ = hostName;
    hostAddress_ = hostAddress;
    points_.clear();
    firings_.clear();
    triggers_.clear();
}

void SampleHistory::dropOlderThanLocked(Clock::SteadyTime newest) {
    const Clock::SteadyTime oldestKept = newest - kSpan;
    // Trims from the front only, so it relies on times arriving in order. With the newest sample
    // at minute 40, a point at exactly minute 10 goes; a later one stays unless the capacity is
    // exceeded.
    while (!points_.empty() && (points_.front().at <= oldestKept || points_.size() > kCapacity)) {
        points_.pop_front();
    }
    while (!firings_.empty() && firings_.front().at <= oldestKept) {
        firings_.pop_front();
    }
}

}  // namespace velkaro
