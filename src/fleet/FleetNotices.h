#pragma once

#include <mutex>
#include <string>

#include "notify/NotificationDispatcher.h"
#include "records/EventLog.h"
#include "rules/RuleEntry.h"

namespace velkaro::fleet {

// Hands the fleet's fired rules to the dispatcher one at a time (the workers fire at the
// same time, the dispatcher's one-notice-at-a-time checks expect one caller), after their
// Condition event; and clears a host's mail gate when it may be mailed again.
class FleetNotices {
public:
    FleetNotices(NotificationDispatcher& dispatcher, EventLog& log)
        : dispatcher_(dispatcher), log_(log) {}

    // `notice` carries its host.
    void fire(const RuleEntry& notice) {
        std::lock_guard lock(mutex_);
        log_.write(EventCategory::Condition, "%s %d on %s (%s)",
                   {notice.firedName, static_cast<std::int64_t>(notice.firedValue),
                    notice.host->hostName, notice.host->hostAddress});
        dispatcher_.dispatch(notice);
    }
    void mayMailAgain(const std::string& address) { dispatcher_.fleetMail().clear(address); }

private:
    NotificationDispatcher& dispatcher_;
    EventLog& log_;
    std::mutex mutex_;
};

}  // namespace velkaro::fleet
