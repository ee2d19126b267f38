/*
 * Steps the hosts of one run on a pool of threads that share a queue ordered by due time. start
 * fills the queue, then starts the workers; each worker pops a due host, steps it outside the lock
 * and puts it back with its next due time. A host being stepped is not in the queue, so no two
 * workers step the same one.
 */
#include "fleet/FleetRun.h"

#include <algorithm>

#include "base/AppSettings.h"
#include "platform/time/WakeWait.h"

namespace velkaro::fleet {

using std::chrono::milliseconds;

// rules_ and notices_ come first because s_ holds references to them, and its values follow the
// field order of FleetShared. 2 hosts and 4 workers asked for give 2 workers.
FleetRun::FleetRun(const FleetWatcher::Deps& d, const SubscriberList& subscribers,
                   const std::vector<FleetListing>& listing, std::size_t workers)
    : rules_(d.rules, d.resolver),
      notices_(d.dispatcher, d.log),
      s_{d.clock, d.settings, d.resolver,  d.log,        d.tray,
         rules_,  notices_,   subscribers, d.makeSource, d.options},
      workerCount_(std::max<std::size_t>(1, std::min(workers, listing.size()))) {
    hosts_.reserve(listing.size());
    for (std::size_t i = 0; i < listing.size(); ++i) {
        hosts_.push_back(
            std::make_unique<FleetHost>(s_, i, listing[i].entryIndex, listing[i].address));
    }
}

FleetRun::~FleetRun() {
    stop();
}

void FleetRun::start() {
    const Clock::SteadyTime now = s_.clock.steadyNow();
    const milliseconds spread(static_cast<std::int64_t>(s_.settings.effectiveQueryInterval()) *
                              1000);
    {
        std::lock_guard lock(queueMutex_);
        const auto n = static_cast<std::int64_t>(hosts_.size());
        for (std::int64_t i = 0; i < n; ++i) {
            // Four hosts at a 10 s interval start at 0, 2.5, 5 and 7.5 s.
            queue_.emplace(now + spread * i / n, static_cast<std::size_t>(i));
        }
    }
    if (hosts_.empty()) {
        return;
    }
    for (std::size_t i = 0; i < workerCount_; ++i) {
        workers_.start([this](std::stop_token stop) { work(stop); });
    }
}

void FleetRun::stop() {
    workers_.stopAll();
}

std::vector<FleetHostSnapshot> FleetRun::hosts() const {
    std::vector<FleetHostSnapshot> out;
    out.reserve(hosts_.size());
    // hosts_ does not change after construction, so only each snapshot locks; the copies may be of
    // slightly different moments.
    for (const auto& host : hosts_) {
        out.push_back(host->snapshot());
    }
    return out;
}

void FleetRun::work(std::stop_token stop) {
    while (!stop.stop_requested()) {
        // Before the look: a host put back at the head of the queue meanwhile ends the sleep.
        WakeWait waitForHead(stop, {&newHead_});
        std::optional<Due> taken;
        milliseconds wait = kRestLimit;  // nothing queued: a host put back wakes it sooner
        {
            std::lock_guard lock(queueMutex_);
            if (!queue_.empty()) {
                const Clock::SteadyTime now = s_.clock.steadyNow();
                const Due top = queue_.top();
                if (top.first <= now) {
                    queue_.pop();
                    taken = top;
                } else {
                    // Rounded up: 0.4 ms left cut to 0 would wake the worker before the host is
                    // due.
                    const auto until = std::chrono::ceil<milliseconds>(top.first - now);
                    wait = std::min(wait, until);
                }
            }
        }
        if (taken) {
            const Clock::SteadyTime next = hosts_[taken->second]->step(taken->first, stop);
            bool atHead = false;
            {
                std::lock_guard lock(queueMutex_);
                queue_.emplace(next, taken->second);
                atHead = queue_.top().second == taken->second;
            }
            // Only a new head moves what the resting workers wait for.
            if (atHead) {
                newHead_.notify();
            }
            continue;
        }
        // After a wake the loop looks again, as another worker may have taken the host.
        if (!waitForHead.sleep(s_.clock, wait)) {
            return;
        }
    }
}

}  // namespace velkaro::fleet
