/*
 * Turns the host list into a run and controls its life. start expands the list, builds a FleetRun,
 * swaps it in for the last one and starts it; stop ends its workers but keeps it, so hosts and
 * summary still answer. controlMutex_ puts starts and stops in order, while runMutex_ guards run_
 * and leftOut_ for readers on other threads.
 */
#include "fleet/FleetWatcher.h"

#include <algorithm>

#include "fleet/FleetRun.h"
#include "fleet/SubscriberList.h"
#include "hosts/HostListStore.h"
#include "hosts/HostRange.h"
#include "records/EventLog.h"

namespace velkaro::fleet {

namespace {

std::size_t workersFor(const FleetWatcher::Options& options, std::size_t hosts) {
    if (options.workers != 0) {
        return options.workers;
    }
    // 20 hosts give 4 workers, 100 give 12 and 900 give 32.
    return std::clamp<std::size_t>(hosts / 8, 4, 32);
}

}  // namespace

FleetWatcher::FleetWatcher(Deps deps)
    : d_(std::move(deps)), subscribers_(std::make_unique<SubscriberList>()) {}

FleetWatcher::~FleetWatcher() {
    stop();
}

bool FleetWatcher::start() {
    std::lock_guard control(controlMutex_);
    if (running_.load()) {
        return false;
    }
    std::vector<FleetListing> listing;
    std::size_t leftOut = 0;
    const std::vector<std::string> texts = d_.hosts.readTexts();
    for (std::size_t entry = 0; entry < texts.size(); ++entry) {
        for (std::string& address : expand(texts[entry])) {
            if (listing.size() == kMaxContexts) {
                // Counting goes on past the bound, so 1000 addresses report 900 watched and 100
                // left out.
                ++leftOut;
                continue;
            }
            listing.push_back({static_cast<std::int32_t>(entry), std::move(address)});
        }
    }
    auto run = std::make_unique<FleetRun>(d_, *subscribers_, listing,
                                          workersFor(d_.options, listing.size()));
    {
        std::lock_guard lock(runMutex_);
        std::swap(run_, run);  // the last run, stopped already, goes below
        leftOut_ = leftOut;
    }
    // Destroyed after runMutex_ is released, so readers do not wait for it.
    run.reset();
    d_.log.write(EventCategory::Information, "Fleet mode activated (%d hosts)",
                 {static_cast<std::int64_t>(listing.size())});
    if (leftOut != 0) {
        d_.log.write(EventCategory::Problem,
                     "Fleet mode watches the first %d hosts; %d more need another watcher",
                     {static_cast<std::int64_t>(kMaxContexts), static_cast<std::int64_t>(leftOut)});
    }
    run_->start();
    running_.store(true);
    return true;
}

void FleetWatcher::stop() {
    // run_ stays while the workers are joined: a subscriber may still read hosts().
    std::lock_guard control(controlMutex_);
    if (!running_.load()) {
        return;
    }
    // runMutex_ must not be held here: a subscriber waiting for it in hosts() would keep its
    // worker from ending, and the join would never return.
    run_->stop();
    running_.store(false);
    d_.log.write(EventCategory::Information, "Fleet mode deactivated");
}

void FleetWatcher::requestRulesReload() {
    std::lock_guard lock(runMutex_);
    // With no run there is nothing to mark; a new run reads the rules at its first check.
    if (run_) {
        run_->requestRulesReload();
    }
}

std::vector<FleetHostSnapshot> FleetWatcher::hosts() const {
    std::lock_guard lock(runMutex_);
    return run_ ? run_->hosts() : std::vector<FleetHostSnapshot>{};
}

FleetSummary FleetWatcher::summary() const {
    FleetSummary summary;
    // hosts() takes runMutex_ itself, so it must be called before the lock below.
    const std::vector<FleetHostSnapshot> all = hosts();
    summary.hostsWatched = all.size();
    {
        std::lock_guard lock(runMutex_);
        summary.hostsLeftOut = leftOut_;
    }
    for (const FleetHostSnapshot& host : all) {
        summary.samples += host.samples;
        summary.firings += host.firings;
        // A host lost three times counts once.
        summary.lostHosts += host.losses != 0 ? 1 : 0;
    }
    return summary;
}

int FleetWatcher::subscribe(Subscriber subscriber) {
    return subscribers_->add(std::move(subscriber));
}

void FleetWatcher::unsubscribe(int id) {
    subscribers_->remove(id);
}

}  // namespace velkaro::fleet
