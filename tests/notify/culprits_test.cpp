// The heaviest processes of a fired rule, from a scripted host through the engine, the
// evaluator and the dispatcher into the #TOPPROCS# tag of its mail.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "base/AppSettings.h"
#include "monitor/CulpritCollector.h"
#include "monitor/MonitorEngine.h"
#include "notify/CulpritText.h"
#include "notify/NoticeRunners.h"
#include "notify/NotificationDispatcher.h"
#include "notify/Tags.h"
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

constexpr std::int64_t kMB = 1048576;

// Seven processes besides the totals; a name that looks like a tag and one with a control
// character among the five heaviest by working set.
void scriptProcesses(perf::ScriptedHost& host) {
    host.object("Process", {"_Total", "Idle", "sshd", "postgres", "#HOSTNAME#", "java", "cron",
                            "bad\x01name", "nginx"});
    const std::vector<std::pair<std::string, std::int64_t>> workingSets = {
        {"sshd", 50 * kMB},   {"postgres", 600 * kMB}, {"#HOSTNAME#", 500 * kMB},
        {"java", 800 * kMB},  {"cron", 100 * kMB},     {"bad\x01name", 200 * kMB},
        {"nginx", 300 * kMB}, {"_Total", 5000 * kMB},  {"Idle", 4000 * kMB}};
    for (const auto& [name, bytes] : workingSets) {
        host.counter("Process", name, "Working Set", {bytes});
    }
}

// The five heaviest, heaviest first, names padded to one width, values aligned.
const std::string kHeaviestFive =
    "java        819200 kB\r\n"
    "postgres    614400 kB\r\n"
    "#HOSTNAME#  512000 kB\r\n"
    "nginx       307200 kB\r\n"
    "bad?name    204800 kB";

class CulpritsTest : public testing::TestWithParam<std::uint32_t> {
protected:
    CulpritsTest() {
        resolver_.add("web1", "10.0.0.7");
        settings_.statistics.queryInterval = 1;
        settings_.rules.rulesActive = 1;
        RuleEntry rule;
        rule.Name = "Memory";
        rule.Host = "web1";
        rule.ConditionMemory = 1;
        rule.ExceedValue = 1;
        rule.LocalTriggers = 1;
        for (ResourceKind kind : kAllResources) {
            rule.triggers[kind] = 1000000;
        }
        rule.triggers[ResourceKind::MemUsed] = 100;  // the scripted host commits 512 MB
        rule.ActionEmail = 1;
        rule.EmailAddress = "ops@example.org";
        rules_.writeRules({rule});
    }
    ~CulpritsTest() override {
        evaluator_.stop();
        dispatcher_.waitIdle();
        engine_.stop();
    }

    // Connects, lets the rule fire and returns the body of the first mail.
    std::string firstMailBody() {
        engine_.startConnection("web1");
        evaluator_.start();
        EXPECT_TRUE(drive([&] {
            std::lock_guard lock(mutex_);
            return !bodies_.empty();
        }));
        std::lock_guard lock(mutex_);
        return bodies_.empty() ? std::string() : bodies_.front();
    }
    // Time moves only while both the monitoring thread and the evaluator sleep on the clock.
    bool drive(const std::function<bool()>& done) {
        return test::driveShowing(clock_, view_, done, 2);
    }
    std::vector<Culprits> known() {
        std::lock_guard lock(mutex_);
        return known_;
    }

    test::TempDir dir_;
    FakeClock clock_;
    perf::ScriptedSource source_;
    net::FakeResolver resolver_;
    test::RecordingPrompt prompt_;
    test::RecordingTray tray_;
    test::RecordingView view_;
    AppSettings settings_;
    RegistryStore store_{dir_.path()};
    RuleStore rules_{store_};
    MonitorState state_;
    EventLog log_{clock_, &prompt_};
    MonitorEngine engine_{MonitorEngine::Deps{source_, resolver_, clock_, log_, prompt_, tray_,
                                              settings_, store_, &source_, state_, view_}};
    NoVisualNotifier visual_;
    NoAudioNotifier audio_;
    CulpritCollector collector_{source_, clock_};
    std::mutex mutex_;
    std::vector<std::string> bodies_;
    std::vector<Culprits> known_;
    NotificationDispatcher dispatcher_{
        {state_,
         log_,
         visual_,
         audio_,
         [] {
             NoticeSettings s;
             s.subject = "#RESNAME#";
             s.body = "#HOSTNAME#:\r\n#TOPPROCS#";
             return s;
         },
         [this](const mail::MailServerSettings&, const std::string&, const std::string&,
                const std::string& body, const mail::SmtpTimeouts&, std::stop_token) {
             std::lock_guard lock(mutex_);
             bodies_.push_back(body);
             return mail::MailResult{true, {}};
         },
         {},
         [this](const std::string& address, CulpritMetric metric, std::stop_token stop) {
             return collector_.collect(address, metric, std::move(stop));
         },
         [this](const RuleEntry& notice) {
             std::lock_guard lock(mutex_);
             known_.push_back(notice.culprits);
         }}};
    RuleEvaluator evaluator_{
        {clock_, rules_, resolver_, state_, log_, dispatcher_, settings_.rules.rulesActive}};
};

// With the Top 10 on they come from the sample's own reading (whatever metric the Top 10
// shows); with it off, from a collection of their own on the mail's thread.
TEST_P(CulpritsTest, TheMailNamesTheFiveHeaviestProcessesOfTheFiredResourceInOrder) {
    settings_.statistics.top10Active = GetParam();
    scriptProcesses(source_.host("10.0.0.7").standard());
    EXPECT_EQ(firstMailBody(), "web1:\r\n" + kHeaviestFive);
    // Told once a firing (the rule goes on firing while the mail is on its way).
    const std::vector<Culprits> told = known();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told[0].origin, Culprits::Origin::Listed);
    EXPECT_EQ(told[0].metric, CulpritMetric::WorkingSet);
    ASSERT_EQ(told[0].processes.size(), 5u);
    EXPECT_EQ(told[0].processes[0], (ProcessFigure{"java", 819200}));
}

TEST_P(CulpritsTest, AHostWithoutProcessDataSaysSo) {
    settings_.statistics.top10Active = GetParam();
    source_.host("10.0.0.7").standard().object("Process", {"_Total"});
    EXPECT_EQ(firstMailBody(), std::string("web1:\r\n") + kNoProcessData);
}

// The collection's second reading waits on the clock; a stop wakes it at once, before any
// time has passed, and no mail goes out.
using CulpritsOwnCollectionTest = CulpritsTest;

TEST_F(CulpritsOwnCollectionTest, AStopEndsItWithoutWaitingForItsSecondReading) {
    settings_.statistics.top10Active = 0;
    scriptProcesses(source_.host("10.0.0.7").standard());
    engine_.startConnection("web1");
    evaluator_.start();
    ASSERT_TRUE(drive([&] {
        return source_.openQueries().size() == 2;  // the sample's and the collection's own
    }));
    // Parked now: the monitoring and evaluator threads and the collection.
    ASSERT_TRUE(clock_.waitForParked(3));
    const auto parkedAt = clock_.steadyNow();
    dispatcher_.stopAll();
    EXPECT_EQ(clock_.steadyNow(), parkedAt);
    std::lock_guard lock(mutex_);
    EXPECT_TRUE(bodies_.empty());
    EXPECT_TRUE(known_.empty());
}

INSTANTIATE_TEST_SUITE_P(Top10, CulpritsTest, testing::Values(1u, 0u),
                         [](const testing::TestParamInfo<std::uint32_t>& info) {
                             return info.param == 1 ? std::string("On") : std::string("Off");
                         });

}  // namespace
}  // namespace velkaro
