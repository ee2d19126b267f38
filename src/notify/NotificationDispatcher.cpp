/*
 * Decides on the caller's thread which actions of a fired rule go ahead, and runs each on a worker
 * thread. A busy flag guards the visual and the audio notice; the mail is guarded by a mark on the
 * host's address, set before sending and taken back when the mail fails. Each action is logged
 * before its worker starts. Workers hold their own copy of the notice but use this object's
 * members, so they must end before it does.
 */
#include "notify/NotificationDispatcher.h"

#include "monitor/MonitorState.h"
#include "notify/NoticeHost.h"
#include "notify/NoticeRunners.h"
#include "records/EventLog.h"

namespace velkaro {

NotificationDispatcher::NotificationDispatcher(Deps deps) : d_(std::move(deps)) {}

NotificationDispatcher::~NotificationDispatcher() {
    // The workers capture `this`, so they are stopped here while all members still exist.
    workers_.stopAll();
}

void NotificationDispatcher::stopAll() {
    workers_.stopAll();
}

std::string NotificationDispatcher::lastEmailedAddress() const {
    std::lock_guard lock(lastMutex_);
    return lastEmailed_;
}

// `busy` must already be 1 when this is called; it returns to 0 once the work has returned or if
// no thread could be started. Null means the work is not limited to one at a time, as for e-mails.
void NotificationDispatcher::startWorker(std::function<void(std::stop_token)> work,
                                         std::atomic<int>* busy) {
    const bool started = workers_.start([work = std::move(work), busy](std::stop_token stop) {
        work(stop);
        if (busy != nullptr) {
            busy->store(0);
        }
    });
    // No thread could be made: the event stays written, the notice is not busy.
    if (!started && busy != nullptr) {
        busy->store(0);
    }
}

void NotificationDispatcher::dispatch(const RuleEntry& notice) {
    workers_.reap();
    const std::string host = notice.host ? notice.host->hostName : d_.state.hostName();
    // Taken once, so the log, the mail gate and a later failure all refer to the same address even
    // if another host is connected while the mail is being sent.
    const std::string address = notice.host ? notice.host->hostAddress : d_.state.hostAddress();

    if (notice.ActionVisual == 1 && d_.visual.canShow() && visualBusy.load() == 0) {
        d_.log.write(EventCategory::Action, "Visual notification for %s (%s)", {host, address});
        // Set before the worker starts: a notice that ended at once would otherwise clear the flag
        // first, and the late 1 would block every later visual notice.
        visualBusy.store(1);
        startWorker(
            [this, notice](std::stop_token stop) { d_.visual.runVisualNotice(notice, stop); },
            &visualBusy);
    }
    if (notice.ActionAudio == 1 && audioBusy.load() == 0) {
        d_.log.write(EventCategory::Action, "Audio notification for %s (%s)", {host, address});
        audioBusy.store(1);
        startWorker([this, notice](std::stop_token stop) { d_.audio.runAudioNotice(notice, stop); },
                    &audioBusy);
    }

    // Pending culprits are left out here; sendEmail reports them after it has collected them.
    if (notice.culprits.origin != Culprits::Origin::Pending && d_.culpritsKnown) {
        d_.culpritsKnown(notice);
    }

    bool sendNow = false;
    if (notice.host) {
        // The action is tested first, so a rule without an e-mail action does not use up the
        // host's one mail.
        sendNow = notice.ActionEmail == 1 && fleetMail_.take(address);
    } else {
        std::lock_guard lock(lastMutex_);
        // This runs for rules without an e-mail action too: after a mail for host A, any firing
        // for host B clears the mark, and A may be mailed again.
        if (lastEmailed_ != address) {
            lastEmailed_.clear();
        }
        if (notice.ActionEmail == 1 && lastEmailed_ != address) {
            // Marked under the lock before the mail is sent, so a second rule firing for this host
            // meanwhile sends none. An empty address never gets this far, since it equals the
            // cleared mark.
            lastEmailed_ = address;
            sendNow = true;
        }
    }
    if (sendNow) {
        d_.log.write(EventCategory::Action, "Email notification to %s for %s (%s)",
                     {notice.EmailAddress, host, address});
        startWorker([this, notice, address](
                        const std::stop_token& stop) { sendEmail(notice, address, "", stop); },
                    nullptr);
    }
}

void NotificationDispatcher::recovered(const RuleEntry& notice) {
    workers_.reap();
    const std::string address = d_.state.hostAddress();
    forgetEmailed(address);
    if (notice.ActionEmail == 1) {
        startWorker(
            [this, notice, address](const std::stop_token& stop) {
                sendEmail(notice, address, kResolvedPrefix, stop);
            },
            nullptr);
    }
}

void NotificationDispatcher::forgetEmailed(const std::string& address) {
    std::lock_guard lock(lastMutex_);
    // The comparison matters when a mail fails late: by then the mark may belong to another host,
    // which must keep it.
    if (lastEmailed_ == address) {
        lastEmailed_.clear();
    }
}

std::string NotificationDispatcher::substituteTags(std::string_view text,
                                                   const RuleEntry& notice) const {
    const NoticeSettings settings = d_.settings();
    const MonitorSnapshot now = noticeHost(notice, d_.state);
    TagValues values{
        now.hostName,           now.hostAddress,           now.uptime, now.bootDate, now.bootTime,
        settings.queryInterval, settings.hostListInterval, now.current};
    // The qualified name reaches the free function; unqualified, it would find this member
    // instead.
    return velkaro::substituteTags(text, notice, values);
}

void NotificationDispatcher::sendEmail(RuleEntry notice, const std::string& address,
                                       const std::string& subjectPrefix,
                                       const std::stop_token& stop) {
    // Collected on this worker so that a slow host does not hold up the evaluator. `notice` is
    // passed by value, so the result can be filled in before the tags are replaced.
    if (notice.culprits.origin == Culprits::Origin::Pending && d_.collectCulprits) {
        const CulpritMetric metric = notice.culprits.metric;
        notice.culprits = d_.collectCulprits(address, metric, stop);
        // A stop during collection ends the job with no mail and no log entry, and the host stays
        // marked as mailed.
        if (stop.stop_requested()) {
            return;
        }
        if (d_.culpritsKnown) {
            d_.culpritsKnown(notice);
        }
    }
    const NoticeSettings settings = d_.settings();
    const std::string subject = subjectPrefix + substituteTags(settings.subject, notice);
    const std::string body = substituteTags(settings.body, notice);
    const mail::MailResult result =
        d_.send(settings.server, notice.EmailAddress, subject, body, d_.timeouts, stop);
    if (result.ok) {
        return;
    }
    // A mail that did not go out leaves a trace, and its host counts as not mailed, so
    // the next firing for it tries again.
    d_.log.write(EventCategory::Problem, "Email notification to %s failed at %s: %s",
                 {notice.EmailAddress, result.failure.step, result.failure.reply});
    // The mark is given back where dispatch took it: the fleet gate for a carried host,
    // lastEmailed_ for the connected one.
    if (notice.host) {
        fleetMail_.clear(address);
        return;
    }
    forgetEmailed(address);
}

void NotificationDispatcher::waitIdle() {
    // Unlike stopAll, this requests no stop, so it lasts as long as the longest notice.
    workers_.joinAll();
}

}  // namespace velkaro
