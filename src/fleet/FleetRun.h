#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "base/WorkerSet.h"
#include "fleet/FleetHost.h"
#include "fleet/FleetNotices.h"
#include "fleet/FleetRules.h"
#include "platform/time/WakeSignal.h"

namespace velkaro::fleet {

// A host as the expanded list gives it.
struct FleetListing {
    std::int32_t entryIndex = -1;
    std::string address;
};

// One run of fleet mode: its hosts and the bounded pool of workers that steps them. The
// hosts wait in one queue by the time their next step is due; a free worker takes the
// earliest that is due, so a host that is slow to answer holds up one worker, not the
// others' cycles. A free worker sleeps until the head of the queue is due, or until a host
// put back becomes the new head. The first steps are spread over one interval, so the hosts'
// fetches do not all fall at once.
class FleetRun {
public:
    FleetRun(const FleetWatcher::Deps& deps, const SubscriberList& subscribers,
             const std::vector<FleetListing>& listing, std::size_t workers);
    ~FleetRun();  // stops
    FleetRun(const FleetRun&) = delete;
    FleetRun& operator=(const FleetRun&) = delete;

    void start();
    void stop();

    [[nodiscard]] std::vector<FleetHostSnapshot> hosts() const;
    [[nodiscard]] std::size_t workers() const { return workerCount_; }
    void requestRulesReload() { rules_.requestReload(); }

private:
    using Due = std::pair<Clock::SteadyTime, std::size_t>;

    void work(std::stop_token stop);

    FleetRules rules_;
    FleetNotices notices_;
    FleetShared s_;
    std::vector<std::unique_ptr<FleetHost>> hosts_;
    std::size_t workerCount_;
    std::mutex queueMutex_;
    std::priority_queue<Due, std::vector<Due>, std::greater<>> queue_;
    WakeSignal newHead_;  // a host was put back ahead of every other
    WorkerSet workers_;   // last: its threads end before the hosts they step
};

}  // namespace velkaro::fleet
