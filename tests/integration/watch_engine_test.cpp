// The whole road of a fired rule inside one process: the host list sends the engine to a
// scripted host with a high processor load, the rule fires, and the e-mail reaches a real
// SMTP server with its tags replaced.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/AppSettings.h"
#include "hosts/HostListSelections.h"
#include "hosts/HostListStore.h"
#include "hosts/HostRoundRobin.h"
#include "hosts/RoundRobinOwner.h"
#include "integration/mail_smtp_sink.h"
#include "monitor/MonitorEngine.h"
#include "notify/NoticeRunners.h"
#include "notify/NotificationDispatcher.h"
#include "platform/registry/RegistryStore.h"
#include "records/EventLog.h"
#include "rules/RuleEvaluator.h"
#include "rules/RuleStore.h"
#include "support/Drive.h"
#include "support/FakeClock.h"
#include "support/FakeResolver.h"
#include "support/RecordingPrompt.h"
#include "support/RecordingView.h"
#include "support/ScriptedSource.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using testing::HasSubstr;

// Posts the round-robin's messages to the view, whose tasks the test runs as the window would.
class ViewOwner final : public RoundRobinOwner {
public:
    ViewOwner(MonitorView& view, MonitorEngine& engine) : view_(view), engine_(engine) {}
    // The task runs later, when the view's tasks are run, so text is captured by value: the
    // caller's string may be gone by then. The captured this means the owner must still exist when
    // the task runs.
    void postRoundRobin(RoundRobinMessage kind, int seconds, const std::string& text) override {
        view_.post([this, kind, seconds, text] { engine_.onRoundRobin(kind, seconds, text); });
    }

private:
    MonitorView& view_;
    MonitorEngine& engine_;
};

// Members are built in declaration order and many take references to earlier ones, so a new member
// belongs below everything it uses. The constructor body runs after all of them exist and fills in
// settings, host list and rule before a test starts any thread.
class WatchEngineTest : public testing::Test {
protected:
    WatchEngineTest() {
        resolver_.add("web1", "10.0.0.7");
        source_.host("10.0.0.7")
            .standard()
            .counter("Processor", "_Total", "% Processor Time", {95});
        log_.configure({1, 15, logFile().string()});

        settings_.statistics.queryInterval = 1;
        settings_.hosts.hostListActive = 1;
        settings_.hosts.hostListInterval = 1;
        settings_.rules.rulesActive = 1;
        settings_.email.smtpHost.set("127.0.0.1");
        settings_.email.smtpPort = static_cast<std::uint32_t>(sink_.port());
        settings_.email.emailSubject.set("#RESNAME# on #HOSTNAME#");
        settings_.email.emailBody.set("Host #HOSTNAME# #IP# #RESNAME# #RESCUR# #RESTRIG#");

        HostEntry entry;
        entry.text = "web1";
        hosts_.writeEntries({entry});
        RuleEntry rule;
        rule.Name = "Busy web server";
        rule.Host = "web1";
        rule.ConditionCpu = 1;
        rule.ExceedValue = 10;
        rule.LocalTriggers = 1;
        // Every trigger is first put far out of reach, then the processor load alone is lowered to
        // 80, so the scripted 95 is what makes the rule fire. Setting the 80 before this loop
        // would overwrite it.
        for (ResourceKind kind : kAllResources) {
            rule.triggers[kind] = 1000000;
        }
        rule.triggers[ResourceKind::CpuLoad] = 80;
        rule.ActionEmail = 1;
        rule.EmailAddress = "ops@example.org";
        rules_.writeRules({rule});
        // Reads the host list back from the store, so it has to follow writeEntries above.
        engine_.setHostListSelections(hostListSelections(hosts_));
    }

    // The sources of work stop first: with the host list and the evaluator ended, waitIdle only
    // has to see out notices already handed over. Doing this in the body matters because owner_,
    // declared last, is destroyed first, while robin_ was started with a reference to it.
    ~WatchEngineTest() override {
        robin_.stop();
        evaluator_.stop();
        dispatcher_.waitIdle();
        engine_.stop();
    }

    std::filesystem::path logFile() const { return dir_ / "events.log"; }

    // Time moves only while the monitoring thread, the evaluator and the host list all sleep
    // on the clock; the list connects first, so the third comes along at once.
    bool drive(const std::function<bool()>& done) {
        // The 3 is the number of sleepers to wait for, so evaluator_ and robin_ must both be
        // started before the first call.
        return test::driveShowing(clock_, view_, done, 3);
    }

    test::SmtpSink sink_;
    test::TempDir dir_;
    FakeClock clock_;
    perf::ScriptedSource source_;
    net::FakeResolver resolver_;
    test::RecordingPrompt prompt_;
    test::RecordingTray tray_;
    test::RecordingView view_;
    AppSettings settings_;
    RegistryStore store_{dir_.path()};
    HostListStore hosts_{store_};
    RuleStore rules_{store_};
    MonitorState state_;
    EventLog log_{clock_, &prompt_};
    MonitorEngine engine_{MonitorEngine::Deps{source_, resolver_, clock_, log_, prompt_, tray_,
                                              settings_, store_, &source_, state_, view_}};
    NoVisualNotifier visual_;
    NoAudioNotifier audio_;
    // The settings are read through a lambda when a notice needs them, not here: at this point the
    // constructor body has not yet stored the mail server's port, subject and body.
    NotificationDispatcher dispatcher_{
        {state_, log_, visual_, audio_, [this] { return noticeSettingsFrom(settings_); }}};
    RuleEvaluator evaluator_{
        {clock_, rules_, resolver_, state_, log_, dispatcher_, settings_.rules.rulesActive}};
    HostRoundRobin robin_{
        {clock_, hosts_, settings_.hosts.hostListActive, settings_.hosts.hostListInterval, state_}};
    ViewOwner owner_{view_, engine_};
};

TEST_F(WatchEngineTest, AHighLoadOnAListedHostSendsOneMailWithItsTagsReplaced) {
    // Port 0 means the mail sink is not listening, and the wait below could then only time out.
    ASSERT_NE(sink_.port(), 0);
    evaluator_.start();
    robin_.start(owner_);
    ASSERT_TRUE(drive([&] { return sink_.stored() >= 1; }));

    EXPECT_EQ(sink_.envelope(0)["rcpt_tos"], nlohmann::json::array({"ops@example.org"}));
    const nlohmann::json mail = test::readWithPythonEmail(sink_.message(0));
    EXPECT_EQ(mail["subject"], "CPU Load (%) on web1");
    ASSERT_EQ(mail["parts"].size(), 1u);
    // The body template ends in #RESCUR# #RESTRIG#, which become the scripted load of 95 and the
    // rule's trigger of 80.
    EXPECT_THAT(mail["parts"][0]["text"].get<std::string>(),
                HasSubstr("Host web1 10.0.0.7 CPU Load (%) 95 80"));

    const std::string log = test::readFile(logFile());
    EXPECT_THAT(log, HasSubstr(" : I : Connected to web1 (10.0.0.7)\r\n"));
    EXPECT_THAT(log, HasSubstr(" : C : CPU Load (%) 95 on web1 (10.0.0.7)\r\n"));
    EXPECT_THAT(log,
                HasSubstr(" : A : Email notification to ops@example.org for web1 (10.0.0.7)\r\n"));

    // The rule goes on firing while the load stays high, but the host is mailed once.
    const auto firings = [&] {
        const std::string text = test::readFile(logFile());
        std::size_t count = 0;
        // Stepping at by one moves past the start of the match just counted, so the next find
        // cannot return it again; npos ends the loop.
        for (std::size_t at = 0; (at = text.find(" : C : ", at)) != std::string::npos; ++at) {
            ++count;
        }
        return count;
    };
    const std::size_t before = firings();
    // Counted from before, since the rule may have fired more than once by now: with 2 firings so
    // far, this waits for 4.
    ASSERT_TRUE(drive([&] { return firings() >= before + 2; }));
    // A second mail, if one were wrongly queued, would be sent off this thread; waiting for the
    // dispatcher first lets it reach the sink and be counted.
    dispatcher_.waitIdle();
    EXPECT_EQ(sink_.stored(), 1);
}

}  // namespace
}  // namespace velkaro
