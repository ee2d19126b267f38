// The History window follows the engine's history as samples arrive.
#include <gtest/gtest.h>

#include <QLabel>
#include <cmath>

#include "base/AppSettings.h"
#include "gui/GuiTestSupport.h"
#include "monitor/MonitorEngine.h"
#include "monitor/SampleHistory.h"
#include "monitor/gui/CHistoryDlg.h"
#include "monitor/gui/HistoryCharts.h"
#include "notify/NoticeRunners.h"
#include "notify/NotificationDispatcher.h"
#include "platform/registry/RegistryStore.h"
#include "records/EventLog.h"
#include "resources/ResourceIds.h"
#include "rules/RuleEvaluator.h"
#include "rules/RuleStore.h"
#include "support/Drive.h"
#include "support/FakeClock.h"
#include "support/FakeResolver.h"
#include "support/RecordingPrompt.h"
#include "support/RecordingView.h"
#include "support/ScriptedSource.h"
#include "support/TempDir.h"
#include "ui/ControlId.h"

namespace velkaro {
namespace {

using std::chrono::seconds;

ResourceSample load(std::int64_t cpu, std::int64_t memory) {
    ResourceSample s;
    s.cpuLoad = cpu;
    s.memUsed = memory;
    return s;
}

struct HistoryWindowTest : ::testing::Test {
    void SetUp() override { test::guiApp(); }
    void add(int second, std::int64_t cpu, const std::string& address = "10.0.0.7") {
        history.add(address == "10.0.0.7" ? "web1" : "db1", address, t0 + seconds(second),
                    Clock::WallTime{} + seconds(second), load(cpu, 1000 + second));
    }
    SampleHistory history;
    const Clock::SteadyTime t0{};
};

TEST_F(HistoryWindowTest, FollowsNewSamplesAndStartsAgainWithAnotherHost) {
    CHistoryDlg window(history, nullptr);
    EXPECT_EQ(window.hostText(), "No samples yet");
    EXPECT_TRUE(window.charts().shown().points.empty());
    window.show();

    for (int s = 0; s < 60; ++s) {
        add(s, s);
    }
    // The window's own timer takes the new samples; nobody tells it.
    ASSERT_TRUE(test::processUntil([&] { return window.charts().shown().points.size() == 60; }));
    EXPECT_EQ(window.hostText(), "web1 (10.0.0.7): 60 samples, 0 firings");
    EXPECT_EQ(window.charts().shown().points.back().values[indexOf(ResourceKind::CpuLoad)], 59);
    EXPECT_EQ(window.charts().shownSpan(), std::chrono::minutes(1)) << "the first minute fills it";

    history.setActiveTriggers("10.0.0.7", {{ResourceKind::CpuLoad, 80, "Busy"},
                                           {ResourceKind::CpuProcess, 1000000, "Busy"}});
    history.recordFiring("10.0.0.7", t0 + seconds(59), {}, ResourceKind::CpuLoad, "Busy");
    add(60, 95);
    ASSERT_TRUE(test::processUntil([&] { return window.charts().shown().points.size() == 61; }));
    EXPECT_EQ(window.hostText(), "web1 (10.0.0.7): 61 samples, 1 firing");
    // A trigger near the values widens the axis to show its line; a far one does not.
    EXPECT_EQ(window.charts().scaleTop(ResourceKind::CpuLoad), 100);
    EXPECT_LT(window.charts().scaleTop(ResourceKind::CpuProcess), 1000000);

    add(61, 5, "10.0.0.8");
    ASSERT_TRUE(test::processUntil([&] { return window.charts().shown().points.size() == 1; }));
    EXPECT_EQ(window.hostText(), "db1 (10.0.0.8): 1 sample, 0 firings");
    EXPECT_TRUE(window.charts().shown().triggers.empty());

    // The charts are drawn: the window paints without trouble at any size.
    window.resize(500, 300);
    const QImage shot = window.grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

TEST_F(HistoryWindowTest, ItsControlsCarryTheirNumbersAndTooltips) {
    CHistoryDlg window(history, nullptr);
    window.show();
    auto* host = ui::findControlAs<QLabel>(&window, res::kHistoryHostLabel);
    ASSERT_NE(host, nullptr);
    auto* charts = ui::findControlAs<QWidget>(&window, res::kHistoryCharts);
    ASSERT_NE(charts, nullptr);
    EXPECT_FALSE(charts->toolTip().isEmpty());
}

// A minute of a scripted host through the real engine and rule evaluator on a fake clock:
// the load climbs over a rule's trigger, stays there and the rule fires. With
// VELKARO_SCREENSHOT_HISTORY=<file.png> the window is saved as a picture.
TEST(HistoryWindowEngineTest, AMinuteOfSamplesWithARuleThatFires) {
    test::guiApp();
    test::TempDir dir;
    FakeClock clock;
    perf::ScriptedSource source;
    net::FakeResolver resolver;
    resolver.add("web1", "10.0.0.7");
    test::RecordingPrompt prompt;
    test::RecordingTray tray;
    test::RecordingView view;
    AppSettings settings;
    settings.statistics.queryInterval = 1;
    RegistryStore store{dir.path()};
    MonitorState state;
    EventLog log{clock, &prompt};

    // Back-to-back cycles share a collection, so one collection a sample after the first:
    // values for 70 samples, a slow wave with a busy stretch.
    std::vector<std::int64_t> cpu, memory, disk, net, threads;
    for (int c = 0; c < 71; ++c) {
        const double t = c;
        cpu.push_back(static_cast<std::int64_t>(t > 20 && t < 45 ? 88 + 8 * std::sin(t)
                                                                 : 30 + 15 * std::sin(t / 3)));
        memory.push_back(static_cast<std::int64_t>((1800 + 300 * std::sin(t / 9)) * 1048576));
        disk.push_back(static_cast<std::int64_t>(1024 * (400 + 350 * std::sin(t / 2))));
        net.push_back(static_cast<std::int64_t>(1024 * (120 + 100 * std::cos(t / 4))));
        threads.push_back(static_cast<std::int64_t>(900 + 40 * std::sin(t / 5)));
    }
    source.host("10.0.0.7")
        .standard()
        .counter("Processor", "_Total", "% Processor Time", cpu)
        .counter("Memory", "", "Committed Bytes", memory)
        .counter("PhysicalDisk", "_Total", "Disk Read Bytes/sec", disk)
        .counter("Network Interface", "eth0", "Bytes Received/sec", net)
        .counter("Process", "_Total", "Thread Count", threads);

    MonitorEngine engine{MonitorEngine::Deps{source, resolver, clock, log, prompt, tray, settings,
                                             store, &source, state, view}};
    RuleStore rules{store};
    RuleEntry busy;
    busy.Name = "Busy web";
    busy.Host = "web1";
    busy.ConditionCpu = 1;
    busy.ExceedValue = 10;
    busy.LocalTriggers = 1;
    for (ResourceKind kind : kAllResources) {
        busy.triggers[kind] = 1000000;
    }
    busy.triggers[ResourceKind::CpuLoad] = 80;
    busy.triggers[ResourceKind::CpuThread] = 930;
    rules.writeRules({busy});
    NoVisualNotifier visual;
    NoAudioNotifier audio;
    NotificationDispatcher dispatcher{{state, log, visual, audio, [] { return NoticeSettings{}; }}};
    std::atomic<std::uint32_t> rulesActive{1};
    RuleEvaluator evaluator{
        {clock, rules, resolver, state, log, dispatcher, rulesActive, nullptr, &engine.history()}};

    CHistoryDlg window(engine.history(), nullptr);
    window.resize(960, 640);
    window.show();
    engine.startConnection("web1");
    // The evaluator passes as soon as a sample is valid, and then in steps of a second like
    // the sampler. Started half a second after the first sample, its steps never fall on
    // the sampler's, so the two take turns in the same order in every run.
    for (int step = 0; step < 100 && state.sampleValid.load() != 1; ++step) {
        ASSERT_TRUE(clock.runFor(std::chrono::milliseconds(100), 1));
    }
    ASSERT_EQ(state.sampleValid.load(), 1);
    ASSERT_TRUE(clock.runFor(std::chrono::milliseconds(500), 1));
    evaluator.start();
    ASSERT_TRUE(clock.waitForParked(2));
    // The monitoring thread and the evaluator both sleep on the clock: time moves only
    // when both are parked, so neither runs ahead of the other.
    for (int second = 0; second < 180 && view.sampleCount() < 61; ++second) {
        ASSERT_TRUE(clock.runFor(std::chrono::seconds(1), 2));
        view.runPosted();
    }
    ASSERT_GE(view.sampleCount(), 61U);
    evaluator.stop();
    engine.stop();

    ASSERT_TRUE(test::processUntil([&] { return window.charts().shown().points.size() >= 61; }));
    const HistorySnapshot& shown = window.charts().shown();
    EXPECT_EQ(shown.hostName, "web1");
    ASSERT_FALSE(shown.firings.empty()) << "the busy stretch fires the rule";
    EXPECT_EQ(shown.firings.front().resource, ResourceKind::CpuLoad);
    EXPECT_EQ(shown.firings.front().rule, "Busy web");
    EXPECT_EQ(shown.triggers.size(), 3U) << "the CPU group of the one rule";
    EXPECT_TRUE(test::saveScreenshotIfAsked(window, "VELKARO_SCREENSHOT_HISTORY"));
}

}  // namespace
}  // namespace velkaro
