#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/WorkerSet.h"
#include "mail/NotificationMail.h"
#include "notify/HostMailGate.h"
#include "notify/NoticeSettings.h"
#include "notify/Tags.h"
#include "rules/FiredRuleSink.h"
#include "rules/RuleEntry.h"

namespace velkaro {

class AudioNotifier;
class EventLog;
class MonitorState;
class VisualNotifier;

// Carries out a fired rule's actions, each on a thread of its own so the evaluator goes on
// at once: at most one visual and one audio notice at a time, and at most one e-mail per
// connected host until another host has been connected. A notice that carries its host
// (fleet mode) is about that host throughout, and its mails follow the host's own gate.
class NotificationDispatcher final : public FiredRuleSink {
public:
    using MailSender = std::function<mail::MailResult(
        const mail::MailServerSettings&, const std::string& to, const std::string& subject,
        const std::string& body, const mail::SmtpTimeouts& timeouts, std::stop_token stop)>;

    struct Deps {
        MonitorState& state;
        EventLog& log;
        VisualNotifier& visual;
        AudioNotifier& audio;
        std::function<NoticeSettings()> settings;  // read when an e-mail is sent
        MailSender send = &mail::sendNotificationMail;
        mail::SmtpTimeouts timeouts = {};
        // Reads the heaviest processes of a host when the firing sample did not (the Top 10
        // was off); run on the notice's e-mail thread. Without it they stay unread.
        std::function<Culprits(const std::string& address, CulpritMetric metric,
                               std::stop_token stop)>
            collectCulprits = {};
        // Told of each firing's culprits once they are known: at dispatch when they came
        // with the sample, else on the e-mail thread after their own collection.
        std::function<void(const RuleEntry& notice)> culpritsKnown = {};
    };

    // The subject of the mail that says a rule's resources are back below their triggers
    // begins with this.
    static constexpr const char* kResolvedPrefix = "Resolved: ";

    explicit NotificationDispatcher(Deps deps);
    ~NotificationDispatcher() override;  // waits for every notice thread
    NotificationDispatcher(const NotificationDispatcher&) = delete;
    NotificationDispatcher& operator=(const NotificationDispatcher&) = delete;

    // Called on the evaluator's thread; each action gets its own copy of `notice`.
    void dispatch(const RuleEntry& notice) override;
    // A rule that fired is back below its triggers: the host may be mailed again, and a
    // rule with an e-mail action sends one "Resolved: " mail, on a thread of its own and
    // never skipped as busy.
    void recovered(const RuleEntry& notice) override;

    // The tags of `text` replaced with the values of `notice` and of the monitor now.
    [[nodiscard]] std::string substituteTags(std::string_view text, const RuleEntry& notice) const;

    // Waits until no notice thread is running (tests).
    void waitIdle();
    // Asks every notice thread to stop (a mail being sent fails at its step with
    // "stopped") and waits for them: shutdown.
    void stopAll();

    std::atomic<int> visualBusy{0};
    std::atomic<int> audioBusy{0};
    [[nodiscard]] std::string lastEmailedAddress() const;
    // The one-mail rule of notices that carry their host.
    [[nodiscard]] HostMailGate& fleetMail() { return fleetMail_; }

private:
    void startWorker(std::function<void(std::stop_token)> work, std::atomic<int>* busy);
    void sendEmail(RuleEntry notice, const std::string& address, const std::string& subjectPrefix,
                   const std::stop_token& stop);
    void forgetEmailed(const std::string& address);

    Deps d_;
    mutable std::mutex lastMutex_;  // the e-mail thread forgets a host whose mail failed
    std::string lastEmailed_;
    HostMailGate fleetMail_;
    WorkerSet workers_;  // last: its threads end before the members they use
};

}  // namespace velkaro
