/*
 * Drives the dispatcher with real mail delivery to a local SMTP sink and checks which notices go
 * out, which are skipped and what the log says. A test sets the host in the shared monitor state,
 * dispatches a fired rule, waits for the workers with waitIdle, and then reads the stored mail and
 * the recorded events. The settings are built anew on request, so changing the port or the secured
 * flag before a dispatch redirects that delivery. Without a wait the checks on mails would race
 * the workers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/AppSettings.h"
#include "integration/mail_smtp_sink.h"
#include "mail/ScriptedSmtpServer.h"
#include "monitor/MonitorState.h"
#include "notify/NoticeRunners.h"
#include "notify/NoticeSettings.h"
#include "notify/NotificationDispatcher.h"
#include "records/EventLog.h"
#include "support/Drive.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

// A visual notice that stays on screen until the test closes it.
class HeldVisualNotice final : public VisualNotifier {
public:
    // Blocks the calling thread until release is called or a stop is requested through the token,
    // so a notice that was not released can still be ended.
    void runVisualNotice(const RuleEntry&, std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, stop, [&] { return released_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        // The flag stays set, so a notice that starts after the release returns at once.
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool released_ = false;
};

// Members are built in the order declared and destroyed in reverse. The dispatcher refers to the
// log, the state and the notifiers, so it must stay below them.
class NotificationDispatcherTest : public testing::Test {
protected:
    NotificationDispatcherTest() {
        state_.setHost("db-01", "10.0.0.7");
        ResourceSample sample;
        // Differs from the fired value 95 of mailRule, so a mail that showed the current sample in
        // place of the fired value would be noticed.
        sample.cpuLoad = 97;
        state_.setCurrent(sample);
        state_.sampleValid = 1;
        observer_ = log_.subscribe([this](const LoggedEvent& e) {
            // Events can be logged by a worker while the test reads the list, hence the lock.
            std::lock_guard lock(mutex_);
            events_.push_back(e);
        });
    }
    // mutex_ and events_ are declared after log_ and dispatcher_ and so are destroyed first.
    // Unsubscribing here, before any member goes, keeps a late event from reaching them.
    ~NotificationDispatcherTest() override { log_.unsubscribe(observer_); }

    NoticeSettings settings() const {
        NoticeSettings s;
        // The port is loaded at each call, which lets a test move the server between two
        // dispatches. Both port_ and secured_ are atomic, so the call may come from another
        // thread.
        s.server = {"127.0.0.1", port_.load(), "Velkaro", "velkaro@example.org"};
        if (secured_) {
            s.server.smtpSecurity = 1;
            s.server.smtpUser = "op";
            // No test writes this file, so a secured delivery finds no password.
            s.server.smtpPasswordFile = (passwords_ / "smtp-password").string();
        }
        s.subject = "#RESNAME# on #HOSTNAME#";
        s.body = "Host #HOSTNAME# #IP# #RESNAME# #RESCUR# #RESTRIG#";
        s.queryInterval = 1;
        s.hostListInterval = 5;
        return s;
    }

    // A CPU rule as it looks after firing: 95 measured against a trigger of 80. The caller gives
    // the recipient, which tells the mails of two rules apart.
    static RuleEntry mailRule(std::string to) {
        RuleEntry rule;
        rule.ConditionCpu = 1;
        rule.ActionEmail = 1;
        rule.EmailAddress = std::move(to);
        rule.firedName = "CPU Load (%)";
        rule.firedValue = 95;
        rule.firedTrigger = 80;
        return rule;
    }

    // Returns the messages of one category in the order they were logged, copied under the lock so
    // that workers may go on logging while the caller compares.
    std::vector<std::string> events(EventCategory category) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> result;
        for (const LoggedEvent& e : events_) {
            if (e.category == category) {
                result.push_back(e.message);
            }
        }
        return result;
    }

    // Polls for at most 10 seconds of real time, since the workers are real threads. Running out
    // of time is not reported here; the caller's next check has to show it.
    static void waitUntilClear(const std::atomic<int>& busy) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (busy.load() != 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::yield();
        }
    }

    test::SmtpSink sink_;
    // Starts as the sink's port, so sink_ must be declared above it.
    std::atomic<int> port_{sink_.port()};
    // STARTTLS with a login whose password lives in a file of passwords_.
    std::atomic<bool> secured_{false};
    test::TempDir passwords_;
    FakeClock clock_;
    EventLog log_{clock_, nullptr};
    MonitorState state_;
    HeldVisualNotice visual_;
    NoAudioNotifier audio_;
    // The real sender runs here, with limits of 5 and 10 seconds in place of its defaults, so a
    // delivery to a dead server ends by itself in reasonable time.
    NotificationDispatcher dispatcher_{{state_,
                                        log_,
                                        visual_,
                                        audio_,
                                        [this] { return settings(); },
                                        &mail::sendNotificationMail,
                                        {std::chrono::seconds(5), std::chrono::seconds(10)}}};
    int observer_ = 0;
    mutable std::mutex mutex_;
    std::vector<LoggedEvent> events_;
};

TEST_F(NotificationDispatcherTest, TwoRulesFiringForOneHostSendOneMailFromTheFirst) {
    ASSERT_NE(sink_.port(), 0);
    RuleEntry first = mailRule("first@example.org");
    dispatcher_.dispatch(first);
    first.firedName = "changed after dispatch";  // the notice went out as it was
    // Dispatched without a wait, so the host has to count as mailed even while the first mail may
    // still be on its way.
    dispatcher_.dispatch(mailRule("second@example.org"));
    dispatcher_.waitIdle();

    ASSERT_EQ(sink_.stored(), 1);
    EXPECT_EQ(sink_.envelope(0)["rcpt_tos"], nlohmann::json::array({"first@example.org"}));
    EXPECT_EQ(sink_.envelope(0)["mail_from"], "velkaro@example.org");
    const nlohmann::json mail = test::readWithPythonEmail(sink_.message(0));
    EXPECT_EQ(mail["subject"], "CPU Load (%) on db-01");
    ASSERT_EQ(mail["parts"].size(), 1u);
    EXPECT_THAT(mail["parts"][0]["text"].get<std::string>(),
                HasSubstr("Host db-01 10.0.0.7 CPU Load (%) 95 80"));
    EXPECT_EQ(
        events(EventCategory::Action),
        (std::vector<std::string>{"Email notification to first@example.org for db-01 (10.0.0.7)"}));
    EXPECT_TRUE(events(EventCategory::Problem).empty());
}

TEST_F(NotificationDispatcherTest, OneMailPerHostUntilAnotherHostIsConnected) {
    // The first firing is mailed and its address remembered; the next two are for the same address
    // and are dropped.
    for (int i = 0; i < 3; ++i) {
        dispatcher_.dispatch(mailRule("ops@example.org"));
    }
    dispatcher_.waitIdle();
    EXPECT_EQ(sink_.stored(), 1);
    EXPECT_EQ(dispatcher_.lastEmailedAddress(), "10.0.0.7");

    // A dispatch for another host, even one without e-mail, forgets the first host.
    state_.setHost("web-01", "10.0.1.7");
    RuleEntry quiet = mailRule("ops@example.org");
    quiet.ActionEmail = 0;
    dispatcher_.dispatch(quiet);
    // Read without a wait: the address is forgotten within dispatch itself, not by a worker.
    EXPECT_EQ(dispatcher_.lastEmailedAddress(), "");

    state_.setHost("db-01", "10.0.0.7");
    dispatcher_.dispatch(mailRule("ops@example.org"));
    // Back on the first host, the first of the two dispatches mails and the second is dropped.
    // That makes 1 + 1 stored mails, with one action event for each.
    dispatcher_.dispatch(mailRule("ops@example.org"));
    dispatcher_.waitIdle();
    EXPECT_EQ(sink_.stored(), 2);
    EXPECT_EQ(events(EventCategory::Action).size(), 2u);
}

TEST_F(NotificationDispatcherTest, FailedDeliveryIsLoggedAndTheNextFiringTriesAgain) {
    port_ = 1;  // nothing listens there
    dispatcher_.dispatch(mailRule("ops@example.org"));
    dispatcher_.waitIdle();
    const auto problems = events(EventCategory::Problem);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], HasSubstr("Email notification to ops@example.org failed at connect"));
    // A failed delivery must not leave the host marked as mailed, or the retry below would be
    // dropped.
    EXPECT_EQ(dispatcher_.lastEmailedAddress(), "");

    port_ = sink_.port();
    dispatcher_.dispatch(mailRule("ops@example.org"));
    dispatcher_.waitIdle();
    // The action event is written for each attempt, whatever becomes of it: the failed one and the
    // good one make 2, while the single problem comes from the first.
    EXPECT_EQ(events(EventCategory::Action).size(), 2u);
    EXPECT_EQ(events(EventCategory::Problem).size(), 1u);
    EXPECT_EQ(sink_.stored(), 1);
    EXPECT_EQ(dispatcher_.lastEmailedAddress(), "10.0.0.7");
}

// Covers only the copying of the settings into the mail server's values; nothing is sent. The
// values all differ, so two swapped fields would show.
TEST(NoticeSettingsTest, TheMailGoesOutWithTheSecureDeliveryValuesInForce) {
    AppSettings settings;
    settings.email.smtpHost.set("smtp.example.org");
    settings.email.smtpPort.store(587);
    settings.email.smtpSecurity.store(1);
    settings.email.smtpUser.set("op");
    settings.email.smtpCaFile.set("/etc/velkaro/ca.pem");
    settings.email.smtpPasswordFile.set("/home/op/.smtp-password");
    const mail::MailServerSettings server = noticeSettingsFrom(settings).server;
    EXPECT_EQ(server.smtpHost, "smtp.example.org");
    EXPECT_EQ(server.smtpPort, 587);
    EXPECT_EQ(server.smtpSecurity, 1U);
    EXPECT_EQ(server.smtpUser, "op");
    EXPECT_EQ(server.smtpCaFile, "/etc/velkaro/ca.pem");
    EXPECT_EQ(server.smtpPasswordFile, "/home/op/.smtp-password");
}

TEST_F(NotificationDispatcherTest, ALoginWithoutAStoredPasswordIsAProblemAndSendsNothing) {
    secured_ = true;
    dispatcher_.dispatch(mailRule("ops@example.org"));
    dispatcher_.waitIdle();
    // The expected text is put together from the temporary directory's path, which is known only
    // at run time.
    EXPECT_EQ(events(EventCategory::Problem),
              std::vector<std::string>{"Email notification to ops@example.org failed at AUTH: no "
                                       "password stored in the password file " +
                                       (passwords_ / "smtp-password").string() + " for op"});
    EXPECT_EQ(sink_.stored(), 0);
}

TEST_F(NotificationDispatcherTest, StoppingEndsAMailToASilentServerWithItsProblemEvent) {
    // Accepts the connection and never says a word.
    test::ScriptedSmtpServer silent([](test::ServerSession& s) { s.waitForClose(20s); });
    port_ = silent.port();
    dispatcher_.dispatch(mailRule("ops@example.org"));
    // The stop must meet a mail in progress, so the test first waits until the server has its
    // connection.
    ASSERT_TRUE(test::waitUntil([&] { return silent.connections() == 1; }));

    const auto start = std::chrono::steady_clock::now();
    // The server would hold the connection for 20 seconds and the sender's own limits are 5 and
    // 10, so an end within 1 second shows that the stop brought it about.
    dispatcher_.stopAll();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "the mail waited for its limits";
    // The server's accept can come before the worker has seen its connect finish, so the stop
    // may land in either step; which one is the SMTP tests' business, not the dispatcher's.
    const std::string failedAt = "Email notification to ops@example.org failed at ";
    EXPECT_THAT(events(EventCategory::Problem),
                testing::ElementsAre(
                    testing::AnyOf(failedAt + "connect: stopped", failedAt + "greeting: stopped")));
    EXPECT_EQ(dispatcher_.lastEmailedAddress(), "") << "the next firing tries again";
}

TEST_F(NotificationDispatcherTest, BusyVisualNoticeIsSkippedWhileAudioStillPlays) {
    RuleEntry rule = mailRule("ops@example.org");
    rule.ActionEmail = 0;
    rule.ActionVisual = 1;
    rule.ActionAudio = 1;
    dispatcher_.dispatch(rule);
    // The busy flag is already up when dispatch returns, so it can be checked at once while the
    // notice is held.
    EXPECT_EQ(dispatcher_.visualBusy.load(), 1);
    // Audio has a busy flag as well; with it still up, the second dispatch could skip the audio
    // notice too.
    waitUntilClear(dispatcher_.audioBusy);
    dispatcher_.dispatch(rule);
    // The first dispatch logs both notices and the second only the audio one: a skipped notice
    // leaves no event.
    EXPECT_EQ(events(EventCategory::Action),
              (std::vector<std::string>{"Visual notification for db-01 (10.0.0.7)",
                                        "Audio notification for db-01 (10.0.0.7)",
                                        "Audio notification for db-01 (10.0.0.7)"}));
    visual_.release();
    dispatcher_.waitIdle();
    EXPECT_EQ(dispatcher_.visualBusy.load(), 0);
    dispatcher_.dispatch(rule);
    // The 3 events so far and 2 more, since both notices are free again.
    EXPECT_EQ(events(EventCategory::Action).size(), 5u);
}

}  // namespace
}  // namespace velkaro
