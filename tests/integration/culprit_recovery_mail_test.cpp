// A rule on this machine, read through /proc, fires and recovers; both mails reach a real
// SMTP server and are read back with Python's MIME parser. A process of our own holding a
// large working set under a name nobody else uses must head #TOPPROCS#.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/AppSettings.h"
#include "integration/mail_smtp_sink.h"
#include "monitor/CulpritCollector.h"
#include "monitor/MonitorEngine.h"
#include "notify/NoticeRunners.h"
#include "notify/NotificationDispatcher.h"
#include "platform/perf/ProcfsSource.h"
#include "platform/registry/RegistryStore.h"
#include "records/EventLog.h"
#include "rules/RuleEvaluator.h"
#include "rules/RuleStore.h"
#include "support/BackgroundProcess.h"
#include "support/Drive.h"
#include "support/FakeClock.h"
#include "support/FakeResolver.h"
#include "support/RecordingPrompt.h"
#include "support/RecordingView.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// The working set of the process that must come first. Compilers running beside the tests
// on a shared machine reach about 470 MB each, so it stays well above that.
constexpr std::size_t kHogMegabytes = 1024;

// A Python process renamed (its command name) and holding every byte of a large buffer.
std::vector<std::string> hogArgv(const std::string& name) {
    const std::string script =
        "import sys, time\n"
        "open('/proc/self/comm', 'w').write(sys.argv[1])\n"
        "held = bytearray(b'\\x5a') * (int(sys.argv[2]) * 1048576)\n"
        "print('ready', flush=True)\n"
        "while True:\n"
        "    time.sleep(60)\n";
    return {test::kPython, "-c", script, name, std::to_string(kHogMegabytes)};
}

RuleEntry memoryRule(std::uint32_t memUsedTrigger) {
    RuleEntry rule;
    rule.Name = "Memory on this machine";
    rule.Host = "thismachine";
    rule.ConditionMemory = 1;
    rule.ExceedValue = 1;
    rule.LocalTriggers = 1;
    for (ResourceKind kind : kAllResources) {
        rule.triggers[kind] = 0xFFFFFFFFu;  // nothing is ever above these
    }
    rule.triggers[ResourceKind::MemUsed] = memUsedTrigger;
    rule.ActionEmail = 1;
    rule.EmailAddress = "ops@example.org";
    return rule;
}

class CulpritRecoveryMailTest : public testing::Test {
protected:
    CulpritRecoveryMailTest() {
        resolver_.add("thismachine", "127.0.0.1");
        log_.configure({1, 15, (dir_ / "events.log").string()});
        settings_.statistics.queryInterval = 1;
        settings_.statistics.top10Active = 1;
        settings_.rules.rulesActive = 1;
        settings_.rules.recoveryNotice = 1;
        settings_.email.smtpHost.set("127.0.0.1");
        settings_.email.smtpPort = static_cast<std::uint32_t>(sink_.port());
        settings_.email.emailSubject.set("#RESNAME# on #HOSTNAME#");
        settings_.email.emailBody.set("Heaviest:\r\n#TOPPROCS#\r\nEnd");
    }
    ~CulpritRecoveryMailTest() override {
        evaluator_.stop();
        dispatcher_.waitIdle();
        engine_.stop();
    }

    // The log, the window's status lines and the messages, for a failure's report.
    std::string whatHappened() {
        std::string text = test::readFile(dir_ / "events.log");
        for (const std::string& s : view_.statuses()) {
            text += "status: " + s + "\n";
        }
        for (const std::string& s : prompt_.shown()) {
            text += "message: " + s + "\n";
        }
        return text;
    }

    // Moves the clock only while both the monitoring thread and the evaluator sleep on it:
    // a sample of every process of this machine takes real time under the sanitizers, and
    // fake time must not race ahead of it.
    bool driveUntilStored(int count) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (sink_.stored() < count) {
            view_.runPosted();
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            if (clock_.waitForParked(2, std::chrono::milliseconds(20))) {
                clock_.advance(std::chrono::milliseconds(100));
            }
        }
        return true;
    }

    test::SmtpSink sink_;
    test::TempDir dir_;
    FakeClock clock_;
    perf::ProcfsSource procfs_{clock_};
    net::FakeResolver resolver_;
    test::RecordingPrompt prompt_;
    test::RecordingTray tray_;
    test::RecordingView view_;
    AppSettings settings_;
    RegistryStore store_{dir_.path()};
    RuleStore rules_{store_};
    MonitorState state_;
    EventLog log_{clock_, &prompt_};
    MonitorEngine engine_{MonitorEngine::Deps{procfs_, resolver_, clock_, log_, prompt_, tray_,
                                              settings_, store_, &procfs_, state_, view_}};
    NoVisualNotifier visual_;
    NoAudioNotifier audio_;
    CulpritCollector collector_{procfs_, clock_};
    NotificationDispatcher dispatcher_{
        {state_, log_, visual_, audio_, [this] { return noticeSettingsFrom(settings_); },
         &mail::sendNotificationMail, mail::SmtpTimeouts{},
         [this](const std::string& address, CulpritMetric metric, std::stop_token stop) {
             return collector_.collect(address, metric, std::move(stop));
         }}};
    RuleEvaluator evaluator_{{clock_, rules_, resolver_, state_, log_, dispatcher_,
                              settings_.rules.rulesActive, &settings_.rules.recoveryNotice}};
};

TEST_F(CulpritRecoveryMailTest, AMemoryRuleMailsItsHeaviestProcessAndThenItsRecovery) {
    ASSERT_NE(sink_.port(), 0);
    const std::string hogName = "vkhog" + std::to_string(::getpid() % 100000);
    test::BackgroundProcess hog(hogArgv(hogName), {}, dir_.path(), "hog");
    ASSERT_TRUE(hog.started());
    ASSERT_TRUE(test::waitLong([&] { return hog.out().find("ready") != std::string::npos; }))
        << hog.err();

    // Committed memory is always above 0 MB: the rule fires on its second pass.
    rules_.writeRules({memoryRule(0)});
    evaluator_.start();
    engine_.startConnection("thismachine");
    ASSERT_TRUE(driveUntilStored(1)) << whatHappened();

    const nlohmann::json fired = test::readWithPythonEmail(sink_.message(0));
    EXPECT_EQ(fired["subject"], "Memory Used (MB) on thismachine");
    ASSERT_EQ(fired["parts"].size(), 1u);
    const std::string body = fired["parts"][0]["text"].get<std::string>();
    ASSERT_THAT(body, StartsWith("Heaviest:\r\n" + hogName + " "));
    // Its value is its working set in kB, at least the buffer it holds.
    const std::size_t firstLineEnd = body.find("\r\n", 11);
    const std::string firstLine = body.substr(11, firstLineEnd - 11);
    const std::string kilobytes =
        firstLine.substr(firstLine.find_first_not_of(' ', hogName.size()));
    EXPECT_GE(std::stoll(kilobytes), static_cast<long long>(kHogMegabytes * 1024)) << body;
    EXPECT_THAT(firstLine, testing::EndsWith(" kB"));
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = body.find(" kB\r\n", at)) != std::string::npos; ++at) {
        ++lines;
    }
    EXPECT_EQ(lines, 5u) << body;

    // The operator raises the trigger beyond anything: the memory stays below it for the
    // rule's exceed time, and the recovery is mailed with the same templates.
    rules_.writeRules({memoryRule(0xFFFFFFFFu)});
    evaluator_.requestReload();
    ASSERT_TRUE(driveUntilStored(2)) << whatHappened();
    const nlohmann::json resolved = test::readWithPythonEmail(sink_.message(1));
    EXPECT_EQ(resolved["subject"], "Resolved: Memory Used (MB) on thismachine");
    EXPECT_EQ(sink_.envelope(1)["rcpt_tos"], nlohmann::json::array({"ops@example.org"}));
    ASSERT_EQ(resolved["parts"].size(), 1u);
    EXPECT_THAT(resolved["parts"][0]["text"].get<std::string>(),
                StartsWith("Heaviest:\r\n" + hogName + " "));

    const std::string log = test::readFile(dir_ / "events.log");
    EXPECT_THAT(log, HasSubstr(" : C : Memory Used (MB) back below trigger on thismachine "
                               "(127.0.0.1)\r\n"));
    EXPECT_EQ(dispatcher_.lastEmailedAddress(), "");
}

}  // namespace
}  // namespace velkaro
