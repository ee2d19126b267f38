/*
 * Checks the mail sent when a fired rule recovers, and how a recovery lifts the limit of one mail
 * per host. The dispatcher gets a sender that stores what it is given and reports success, so no
 * server is involved. Tests call dispatch and recovered, then read the mails through sent or
 * subjects, which first wait for the workers to finish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "monitor/MonitorState.h"
#include "notify/NoticeRunners.h"
#include "notify/NotificationDispatcher.h"
#include "records/EventLog.h"
#include "support/FakeClock.h"

namespace velkaro {
namespace {

struct SentMail {
    std::string to;
    std::string subject;
    std::string body;
};

// The dispatcher with a mail sender that keeps what it was given.
class RecoveryMailTest : public testing::Test {
protected:
    RecoveryMailTest() {
        state_.setHost("db-01", "10.0.0.7");
        state_.sampleValid = 1;
    }

    static RuleEntry mailRule() {
        RuleEntry rule;
        rule.ConditionCpu = 1;
        rule.ActionEmail = 1;
        rule.EmailAddress = "ops@example.org";
        rule.firedName = "CPU Load (%)";
        rule.firedValue = 95;
        rule.firedTrigger = 80;
        return rule;
    }
    std::vector<SentMail> sent() {
        // Waiting comes before locking: a worker takes the same mutex to store its mail, so
        // waiting with the mutex held would never end.
        dispatcher_.waitIdle();
        std::lock_guard lock(mutex_);
        return sent_;
    }
    // In sorted order: each mail goes out on a thread of its own.
    std::vector<std::string> subjects() {
        std::vector<std::string> result;
        for (const SentMail& m : sent()) {
            result.push_back(m.subject);
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    FakeClock clock_;
    EventLog log_{clock_, nullptr};
    MonitorState state_;
    NoVisualNotifier visual_;
    NoAudioNotifier audio_;
    // The lock and the list of mails are declared before the dispatcher, so they are still there
    // while its workers finish.
    std::mutex mutex_;
    std::vector<SentMail> sent_;
    NotificationDispatcher dispatcher_{
        {state_, log_, visual_, audio_,
         [] {
             NoticeSettings s;
             s.subject = "#RESNAME# on #HOSTNAME#";
             s.body = "#RESNAME# #RESCUR# #RESTRIG#";
             return s;
         },
         [this](const mail::MailServerSettings&, const std::string& to, const std::string& subject,
                const std::string& body, const mail::SmtpTimeouts&, std::stop_token) {
             std::lock_guard lock(mutex_);
             sent_.push_back({to, subject, body});
             // Success lets the dispatcher keep the host as mailed; after a failure it would
             // forget the host, and a repeated firing would mail again.
             return mail::MailResult{true, {}};
         }}};
};

TEST_F(RecoveryMailTest, ARecoveryMailsResolvedWithTheRulesTemplatesAndTheHostIsMailedAgain) {
    dispatcher_.dispatch(mailRule());
    dispatcher_.dispatch(mailRule());  // the same host: not mailed twice
    // This check also waits for the first mail, so the recovery's mail is sure to be the second in
    // the list below.
    ASSERT_EQ(subjects(), (std::vector<std::string>{"CPU Load (%) on db-01"}));

    dispatcher_.recovered(mailRule());
    const std::vector<SentMail> mails = sent();
    ASSERT_EQ(mails.size(), 2u);
    // The prefix stands before the filled-in subject template, while the body has none. Both take
    // their values from the rule passed to recovered, here 95 and 80.
    EXPECT_EQ(mails[1].subject, "Resolved: CPU Load (%) on db-01");
    EXPECT_EQ(mails[1].body, "CPU Load (%) 95 80");
    EXPECT_EQ(mails[1].to, "ops@example.org");
    EXPECT_EQ(dispatcher_.lastEmailedAddress(), "");

    dispatcher_.dispatch(mailRule());  // the next firing mails again
    // One firing, one recovery and one new firing make 3.
    EXPECT_EQ(subjects().size(), 3u);
}

TEST_F(RecoveryMailTest, ARecoveryIsNeverSkippedAndWithoutAnEmailActionOnlyForgetsTheHost) {
    dispatcher_.dispatch(mailRule());
    dispatcher_.recovered(mailRule());
    dispatcher_.recovered(mailRule());  // a second recovery mails as well
    // The three mails may arrive in any order; once sorted, the firing comes first because C sorts
    // before R.
    EXPECT_EQ(subjects(),
              (std::vector<std::string>{"CPU Load (%) on db-01", "Resolved: CPU Load (%) on db-01",
                                        "Resolved: CPU Load (%) on db-01"}));

    dispatcher_.dispatch(mailRule());
    RuleEntry silent = mailRule();
    silent.ActionEmail = 0;
    dispatcher_.recovered(silent);
    // The 3 mails from before and the firing just dispatched make 4; the recovery without an
    // e-mail action adds none.
    EXPECT_EQ(subjects().size(), 4u);
    EXPECT_EQ(dispatcher_.lastEmailedAddress(), "");
}

}  // namespace
}  // namespace velkaro
