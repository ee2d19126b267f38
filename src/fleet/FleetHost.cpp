/*
 * Runs one watched host as a small state machine: each step either connects the host or, once
 * connected, takes one sample, and returns when the next step is due. connect, sample and
 * checkRules fill snap_ under mutex_, and a failure in the first two goes through lose, which sets
 * the back-off. step then publishes a copy of snap_ to the subscribers unless a stop was
 * requested. The other cycle fields are used without a lock, so one worker at a time may run step
 * for a host.
 */
#include "fleet/FleetHost.h"

#include <algorithm>

#include "base/AppSettings.h"
#include "base/TrayNotices.h"
#include "fleet/FleetNotices.h"
#include "fleet/SubscriberList.h"
#include "monitor/HostInformation.h"
#include "monitor/MonitorMessages.h"
#include "platform/net/Resolver.h"
#include "records/EventLog.h"
#include "records/MessageFormat.h"

namespace velkaro::fleet {

namespace m = messages;
using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::seconds;

FleetHost::FleetHost(FleetShared& shared, std::size_t index, std::int32_t entryIndex,
                     std::string listText)
    : s_(shared), name_(listText) {
    snap_.index = index;
    snap_.entryIndex = entryIndex;
    snap_.listText = std::move(listText);
    snap_.hostName = snap_.listText;
}

FleetHost::~FleetHost() {
    counters_.reset();  // the query goes before its source
}

FleetHostSnapshot FleetHost::snapshot() const {
    std::lock_guard lock(mutex_);
    return snap_;
}

milliseconds FleetHost::interval() const {
    return seconds(s_.settings.effectiveQueryInterval());
}

std::int64_t FleetHost::steadySeconds(Clock::SteadyTime t) const {
    return duration_cast<seconds>(t.time_since_epoch()).count();
}

Clock::SteadyTime FleetHost::step(Clock::SteadyTime due, std::stop_token stop) {
    const Clock::SteadyTime now = s_.clock.steadyNow();
    const Clock::SteadyTime next = connected_ ? sample(due, now, stop) : connect(now, stop);
    if (!stop.stop_requested()) {
        publish();
    }
    return next;
}

Clock::SteadyTime FleetHost::connect(Clock::SteadyTime now, const std::stop_token& stop) {
    if (address_.empty()) {
        const std::optional<std::string> address = s_.resolver.resolve(snap_.listText);
        if (!address) {
            return lose(m::kEventUnableToResolve, now, stop);
        }
        address_ = *address;
        // The list gave an address, not a name: look the name up, or show the address itself when
        // there is none.
        if (address_ == snap_.listText) {
            name_ = s_.resolver.reverse(address_).value_or(address_);
        }
        std::lock_guard lock(mutex_);
        snap_.address = address_;
        snap_.hostName = name_;
    }
    if (!source_) {
        source_ = s_.makeSource(address_);
        if (!source_) {
            return lose(m::kEventErrorConnecting, now, stop);
        }
        // Made together with source_, so counters_ is non-null at open even on a retry that finds
        // source_ set.
        counters_ = std::make_unique<HostCounters>(*source_);
    }
    if (counters_->open(address_) != perf::kSuccess) {
        return lose(m::kEventErrorConnecting, now, stop);
    }
    // Nothing is read from this first collection; the state stays Connecting until sample reads
    // values one interval later.
    if (counters_->collect() != perf::kSuccess) {
        counters_->close();
        return lose(m::kEventLostCollect, now, stop);
    }
    connected_ = true;
    retry_ = seconds(0);
    // A host that connects at its first try writes no event; one that failed before does, even if
    // it had never been sampled.
    if (everLost_) {
        // Back from a loss: its mails may go again, its exceed times start afresh.
        s_.log.write(EventCategory::Information, m::kEventConnected, {name_, address_});
        s_.notices.mayMailAgain(address_);
        rules_.restart(steadySeconds(now));
    }
    lostNoted_ = false;
    {
        std::lock_guard lock(mutex_);
        snap_.state = FleetHostState::Connecting;
        snap_.problem.clear();
    }
    return now + interval();
}

Clock::SteadyTime FleetHost::sample(Clock::SteadyTime due, Clock::SteadyTime now,
                                    const std::stop_token& stop) {
    if (counters_->collect() != perf::kSuccess) {
        return lose(m::kEventLostCollect, now, stop);
    }
    ResourceSample values;
    std::int64_t uptime = 0;
    if (!counters_->read(values, uptime)) {
        return lose(m::kEventLostFormatted, now, stop);
    }
    const UptimeParts parts = UptimeParts::fromSeconds(uptime);
    const std::int64_t wall = duration_cast<seconds>(s_.clock.wallNow().time_since_epoch()).count();
    const BootTexts boot = formBootTime(wall, parts);
    {
        std::lock_guard lock(mutex_);
        snap_.sampleValid = true;
        snap_.current = values;
        snap_.uptime = parts;
        snap_.bootDate = boot.date;
        snap_.bootTime = boot.time;
        ++snap_.samples;
        snap_.lastSample = now;
        // Only the first sample after a connect sets Ok here; AboveTrigger and Fired stand until
        // checkRules decides.
        if (snap_.state == FleetHostState::Connecting) {
            snap_.state = FleetHostState::Ok;
        }
    }
    checkRules(values, now);
    // Keep to the cycle's own beat; a host that fell behind starts a new one from now.
    Clock::SteadyTime next = due + interval();
    // With a 10 s interval and a step due at 100, starting at 103 gives 110; starting at 112 gives
    // 122, as 110 has passed.
    if (next <= now) {
        next = now + interval();
    }
    return next;
}

void FleetHost::checkRules(const ResourceSample& values, Clock::SteadyTime now) {
    if (s_.settings.rules.rulesActive.load() != 1) {
        return;
    }
    // Holding the pointer keeps this list alive if another worker reloads the rules during the
    // check.
    const std::shared_ptr<const RuleList> list = s_.rules.current();
    const HostRules::Outcome outcome =
        rules_.check(*list, address_, ruleValuesOf(values), steadySeconds(now), s_.resolver);
    std::shared_ptr<const MonitorSnapshot> host;
    if (!outcome.fired.empty()) {
        auto taken = std::make_shared<MonitorSnapshot>();
        std::lock_guard lock(mutex_);
        taken->hostName = snap_.hostName;
        taken->hostAddress = snap_.address;
        taken->current = snap_.current;
        taken->uptime = snap_.uptime;
        taken->bootDate = snap_.bootDate;
        taken->bootTime = snap_.bootTime;
        taken->sampleValid = true;
        host = std::move(taken);
        snap_.firings += outcome.fired.size();
    }
    // Fired with mutex_ released, so a slow dispatch does not hold up readers of the snapshot.
    for (RuleEntry notice : outcome.fired) {
        notice.host = host;
        s_.notices.fire(notice);
    }
    std::lock_guard lock(mutex_);
    if (!outcome.fired.empty()) {
        snap_.state = FleetHostState::Fired;
    } else if (outcome.anyAbove) {
        // A fired rule starts its exceed time again, so the next check may see it merely above;
        // Fired must outlast that.
        if (snap_.state != FleetHostState::Fired) {
            snap_.state = FleetHostState::AboveTrigger;
        }
    } else {
        // A whole check with nothing above a trigger: the host may be mailed again.
        snap_.state = FleetHostState::Ok;
        s_.notices.mayMailAgain(address_);
    }
}

Clock::SteadyTime FleetHost::lose(const char* event, Clock::SteadyTime now,
                                  const std::stop_token& stop) {
    connected_ = false;
    if (counters_) {
        counters_->close();
    }
    if (stop.stop_requested()) {
        return now;  // a wait given up for the stop is no fault of the host
    }
    const std::string text =
        formatMessage(event, {name_, address_.empty() ? snap_.listText : address_});
    // Failed retries within one loss write no event and leave losses and problem alone, but still
    // lengthen the back-off.
    if (!lostNoted_) {
        lostNoted_ = true;
        everLost_ = true;
        // The state first: whoever reads the log line and then the host sees it lost.
        {
            std::lock_guard lock(mutex_);
            snap_.state = FleetHostState::Lost;
            snap_.problem = text;
            ++snap_.losses;
        }
        s_.log.write(EventCategory::Problem, "%s", {text});
        const bool balloonDue = !lastBalloon_ || now - *lastBalloon_ >= s_.options.balloonEvery;
        if (balloonDue && s_.settings.general.balloonTipsActive.load() == 1) {
            // Set only when a balloon is really shown, so losses while balloons are off do not use
            // up the pause.
            lastBalloon_ = now;
            s_.tray.showBalloon(text, name_, BalloonIcon::Information, 10);
        }
    }
    // With the default 5 s and 300 s the waits run 5, 10, 20, 40, 80, 160, 300 and stay there; a
    // successful connect sets retry_ back to 0.
    retry_ =
        retry_.count() == 0 ? s_.options.firstRetry : std::min(retry_ * 2, s_.options.lastRetry);
    return now + retry_;
}

void FleetHost::publish() {
    // snapshot() gives up mutex_ before the subscribers run, so one of them may read this host
    // again without deadlock.
    s_.subscribers.publish(snapshot());
}

}  // namespace velkaro::fleet
