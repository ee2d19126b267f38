// A newcomer's first set-up, from an empty settings file: a host and a range added through
// the Host List and Add Host dialogs, a rule with an e-mail action through the Rules and Add
// Rule dialogs; after OK the running rule evaluator fires on the scripted host and the mail
// reaches a real SMTP server. With VELKARO_SCREENSHOT_HOST_LIST, _ADD_HOST, _RULES and
// _ADD_RULE naming picture files, the four dialogs are also saved as the set-up shows them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/Watchman.h"
#include "gui/ListDialogTestSupport.h"
#include "integration/mail_smtp_sink.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorState.h"
#include "records/EventLog.h"
#include "rules/gui/CLocalTriggersDlg.h"
#include "rules/gui/TriggerForm.h"
#include "support/Drive.h"
#include "support/FakeClock.h"
#include "support/RecordingView.h"

namespace velkaro {
namespace {

using test::click;
using test::control;
using test::type;
using testing::HasSubstr;

// Fills in the host list and rule dialogs from code, then lets a Watchman and a MonitorEngine run
// on scripted counters until a mail arrives at a local SMTP server. Each dialog is modal, so it is
// filled from inside its own event loop, and the Add dialogs nest a second loop in the first. On
// OK the entries are stored, and callbacks in the dialogs' context tell the running engine and
// watchman about them. The hosts must be added before the rule, which picks its host from that
// list. Time comes from a FakeClock that the test drives.
class DialogsEndToEndTest : public testing::Test {
protected:
    DialogsEndToEndTest() {
        f.addHost("web1", "10.0.0.7");
        f.scripted.host("10.0.0.5").standard();
        f.scripted.host("10.0.0.6").standard();
        // A load of 95 lies above the 80 the rule will set, so this is the host the mail is
        // expected to name.
        f.scripted.host("10.0.0.7").counter("Processor", "_Total", "% Processor Time", {95});
        f.settings.statistics.queryInterval = 1;
        // An unusual global value that is easy to recognise: the local triggers dialog must offer
        // it later, where a form that was never filled would show something else.
        f.settings.trigger(ResourceKind::CpuProcess).store(100000);
        f.settings.trigger(ResourceKind::CpuThread).store(100000);
        f.settings.email.smtpHost.set("127.0.0.1");
        f.settings.email.smtpPort = static_cast<std::uint32_t>(sink.port());
        f.settings.email.emailSubject.set("#RESNAME# on #HOSTNAME#");
        f.settings.email.emailBody.set("#RESNAME# #RESCUR# over #RESTRIG# on #IP#");
    }
    ~DialogsEndToEndTest() override {
        // The watchman works with a reference to the engine, so it stops first.
        watchman.stop();
        engine.stop();
    }

    // Adds two callbacks to the fixture's plain context, through which the dialogs tell the
    // running engine and watchman of a change. Both capture this, so the context must not outlive
    // the fixture.
    ListDialogContext context() {
        ListDialogContext c = f.context();
        c.hostListChanged = [this](bool before, bool after) {
            engine.hostListChanged(before, after);
        };
        c.reloadRules = [this] { watchman.requestRulesReload(); };
        return c;
    }

    void addTheHosts() {
        // The first function opens the dialog and blocks until it closes; the second runs
        // meanwhile and works its controls. It has to end with OK, or the first would not return.
        ASSERT_TRUE(test::whileModal(
            [&] { runHostList(context(), nullptr); },
            [&](QWidget* list) {
                control<QCheckBox>(list, res::kHostListActive)->setChecked(true);
                type(list, res::kHostListInterval, QStringLiteral("1"));
                addHost(list, [](QWidget* add) {
                    type(add, res::kAddHostName, QStringLiteral("web1"));
                    EXPECT_TRUE(test::saveScreenshotIfAsked(*add, "VELKARO_SCREENSHOT_ADD_HOST"));
                });
                addHost(list, [](QWidget* add) {
                    // The range has to be chosen before its two address fields are filled in. The
                    // ends, .5 and .7, take in all three scripted hosts.
                    click(add, res::kAddHostRange);
                    type(add, res::kAddHostFirst, QStringLiteral("10.0.0.5"));
                    type(add, res::kAddHostLast, QStringLiteral("10.0.0.7"));
                });
                control<QListWidget>(list, res::kHostListBox)->setCurrentRow(0);
                EXPECT_TRUE(test::saveScreenshotIfAsked(*list, "VELKARO_SCREENSHOT_HOST_LIST"));
                click(list, res::kIdOk);
            }));
    }
    // Clicking Add blocks as well, since the Add dialog is modal too, so a second whileModal is
    // nested inside the one for the list. The caller's fill runs before OK is pressed.
    static void addHost(QWidget* list, const std::function<void(QWidget*)>& fill) {
        ASSERT_TRUE(test::whileModal([&] { click(list, res::kHostListAdd); },
                                     [&](QWidget* add) {
                                         fill(add);
                                         click(add, res::kIdOk);
                                     }));
    }

    void addTheRule() {
        ASSERT_TRUE(test::whileModal(
            [&] { runRules(context(), nullptr); },
            [&](QWidget* rules) {
                control<QCheckBox>(rules, res::kRulesActive)->setChecked(true);
                ASSERT_TRUE(test::whileModal([&] { click(rules, res::kRulesAdd); },
                                             [&](QWidget* add) { fillTheRule(add); }));
                control<QListWidget>(rules, res::kRulesList)->setCurrentRow(0);
                EXPECT_TRUE(test::saveScreenshotIfAsked(*rules, "VELKARO_SCREENSHOT_RULES"));
                click(rules, res::kIdOk);
            }));
    }

    void fillTheRule(QWidget* add) {
        type(add, res::kAddRuleName, QStringLiteral("Busy web server"));
        control<QListWidget>(add, res::kAddRuleResources)->item(0)->setSelected(true);  // CPU
        control<QComboBox>(add, res::kAddRuleHost)->setCurrentIndex(1);                 // the range
        type(add, res::kAddRuleExceed, QStringLiteral("10"));
        // The rule is switched to triggers of its own before their dialog is opened.
        click(add, res::kAddRuleLocalTriggers);
        ASSERT_TRUE(test::whileModal(
            [&] { click(add, res::kAddRuleTriggers); },
            [&](QWidget* modal) {
                // The cast to a reference throws if some other modal dialog has come up, so the
                // test stops there and does not work on the wrong window.
                TriggerForm& form = dynamic_cast<CLocalTriggersDlg&>(*modal).form();
                // Read before anything is edited, and kept in the fixture because the dialog is
                // gone by the time the test compares it.
                triggersOffered = form.box(ResourceKind::CpuProcess)->text();
                form.box(ResourceKind::CpuLoad)->setText(QStringLiteral("80"));
                click(modal, res::kIdOk);
            }));
        click(add, res::kAddRuleEmail);
        type(add, res::kAddRuleEmailAddress, QStringLiteral("ops@example.org"));
        EXPECT_TRUE(test::saveScreenshotIfAsked(*add, "VELKARO_SCREENSHOT_ADD_RULE"));
        click(add, res::kIdOk);
    }

    // The sink comes first, so its port is known when the constructor's body writes it into the
    // settings. The engine likewise precedes the watchman, which takes a reference to it.
    test::SmtpSink sink;
    test::ListDialogFixture f;
    FakeClock clock;
    EventLog log{clock, &f.prompt};
    test::RecordingTray tray;
    test::RecordingView view;
    MonitorState state;
    MonitorEngine engine{MonitorEngine::Deps{f.router, f.resolver, clock, log, f.prompt, tray,
                                             f.settings, f.store, &f.router, state, view}};
    NoVisualNotifier visual;
    NoAudioNotifier audio;
    Watchman watchman{Watchman::Deps{clock, f.store, f.settings, f.resolver, state, log, engine,
                                     view, visual, audio}};
    QString triggersOffered;
};

TEST_F(DialogsEndToEndTest, AHostListWithARangeAndARuleSetUpInTheDialogsMailTheOperator) {
    ASSERT_NE(sink.port(), 0);
    ASSERT_TRUE(f.storedEntries().empty());  // a settings file as a first start leaves it
    ASSERT_TRUE(f.storedRules().empty());
    std::vector<std::string> events;
    log.subscribe([&events](const LoggedEvent& e) { events.push_back(e.message); });
    // Started while the settings are still empty, so whatever it does later must have reached it
    // through the dialogs' callbacks and not through its start.
    watchman.start(true);

    addTheHosts();
    addTheRule();
    // The text after << is evaluated only if the check fails, which means that a prompt was shown,
    // so front() is never called on an empty list.
    EXPECT_TRUE(f.prompt.shown().empty()) << f.prompt.shown().front();
    EXPECT_EQ(triggersOffered, QStringLiteral("100000")) << "the global values, not zeros";
    const std::vector<HostEntry> hosts = f.storedEntries();
    ASSERT_EQ(hosts.size(), 2u);
    // The entry was typed as web1 but is stored as the address it resolved to, whereas the range
    // below keeps both of its ends.
    EXPECT_EQ(hosts[0].text, "10.0.0.7");
    EXPECT_EQ(hosts[0].cpu, "0\n1\nAll\n");
    EXPECT_EQ(hosts[1].text, "10.0.0.5 - 10.0.0.7");
    const std::vector<RuleEntry> rules = f.storedRules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].Host, "10.0.0.5 - 10.0.0.7");
    EXPECT_EQ(rules[0].triggers[ResourceKind::CpuLoad], 80u);
    EXPECT_THAT(events, testing::Contains("Host list activated"));

    // Steps the fake clock on, so intervals pass without real waiting. runPosted carries out on
    // this thread what was posted to the view, since no window is there to do it.
    ASSERT_TRUE(test::driveUntil(clock, [&] {
        view.runPosted();
        return sink.stored() >= 1;
    }));
    EXPECT_EQ(sink.envelope(0)["rcpt_tos"], nlohmann::json::array({"ops@example.org"}));
    const nlohmann::json mail = test::readWithPythonEmail(sink.message(0));
    // Stops after "on " because the subject goes on with the host's name, which is not pinned down
    // here; the body check below identifies the host by its address.
    EXPECT_THAT(mail["subject"].get<std::string>(), HasSubstr("CPU Load (%) on "));
    ASSERT_EQ(mail["parts"].size(), 1u);
    EXPECT_THAT(mail["parts"][0]["text"].get<std::string>(),
                HasSubstr("CPU Load (%) 95 over 80 on 10.0.0.7"));
}

}  // namespace
}  // namespace velkaro
