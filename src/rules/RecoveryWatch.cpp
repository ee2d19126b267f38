#include "rules/RecoveryWatch.h"

#include "records/EventLog.h"

namespace velkaro {

void RecoveryWatch::observe(std::size_t index, const RuleEntry& rule, Seen seen, const Host& host,
                            std::int64_t now) {
    if (!enabled()) {
        watches_.clear();  // switched off: nothing that fired before is announced later
        return;
    }
    if (seen == Seen::Fired) {
        watches_.insert_or_assign(index, Watch{rule, host, std::nullopt});
        return;
    }
    const auto found = watches_.find(index);
    if (found == watches_.end()) {
        return;
    }
    Watch& watch = found->second;
    // Another host, the same host connected anew, or another rule at this place (the list
    // was edited): what fired is no longer what is seen.
    if (!(watch.host == host) || watch.notice.Name != rule.Name || watch.notice.Host != rule.Host) {
        watches_.erase(found);
        return;
    }
    if (seen == Seen::Exceeding) {
        watch.quietSince.reset();
        return;
    }
    if (!watch.quietSince) {
        watch.quietSince = now;
    }
    if (now - *watch.quietSince >= static_cast<std::int64_t>(rule.ExceedValue)) {
        const Watch ended = std::move(watch);
        watches_.erase(found);
        recover(ended);
    }
}

void RecoveryWatch::recover(const Watch& watch) {
    d_.log.write(EventCategory::Condition, "%s back below trigger on %s (%s)",
                 {watch.notice.firedName, watch.host.name, watch.host.address});
    d_.sink.recovered(watch.notice);
}

}  // namespace velkaro
