// The visual notice on a fake clock, a recording tray and a recording screen: what is
// shown for each choice of the Visual page, the bar's frames and its end, the dialog's
// hold on the notice, and closing the program in the middle of it.
#include <gtest/gtest.h>

#include <thread>

#include "monitor/MonitorState.h"
#include "notify/NotificationDispatcher.h"
#include "notify/VisualNotice.h"
#include "records/EventLog.h"
#include "support/FakeClock.h"
#include "support/LoggedMessages.h"
#include "support/RecordingNoticeScreen.h"
#include "support/RecordingView.h"

namespace velkaro {
namespace {

using namespace std::chrono_literals;

// Builds the red values expected of a bar that pulses count times. One pulse has 22 frames, so 3
// pulses make 66 and 2 make 44, the totals that the tests below count with.
std::vector<int> pulses(int count) {
    std::vector<int> reds;
    for (int i = 0; i < count; ++i) {
        for (const int red : pulseReds()) {
            reds.push_back(red);
        }
    }
    return reds;
}

// Members are destroyed in reverse order: first the dispatcher, which runs notice_, then the
// notice, and after it the screen, tray and clock that the notice uses. Keep that order when
// adding members.
class VisualNoticeTest : public ::testing::Test {
protected:
    VisualNoticeTest() {
        state_.setHost("db-01", "10.0.0.7");
        state_.setUptime(UptimeParts{2, 3, 4, 5});
        state_.setBoot("03/19/02", "14:37:21");
    }
    ~VisualNoticeTest() override {
        // A test that stops halfway may leave a dialog open or a bar asleep on a clock that nobody
        // advances. Both have to be ended before waitIdle, which would otherwise wait forever.
        screen_.close();
        notice_.requestStop();
        dispatcher_.waitIdle();
    }

    // A fired CPU rule, 97 against a trigger of 90. It carries no host of its own, so the notice
    // speaks of the host in state_.
    static RuleEntry cpuRule() {
        RuleEntry rule;
        rule.ConditionCpu = 1;
        rule.ActionVisual = 1;
        rule.firedName = "CPU Load (%)";
        rule.firedValue = 97;
        rule.firedTrigger = 90;
        return rule;
    }
    // The values are assigned by position and must follow the member order of
    // VisualNoticeSettings. The duration serves two purposes: it is handed to the tray's flash as
    // it is, and it sets the number of pulses of the bar.
    void choose(bool balloon, bool dialog, bool effect, bool flash, int duration) {
        std::lock_guard lock(mutex_);
        settings_ = {balloon, dialog, effect, flash, duration};
    }
    std::vector<std::string> events() const { return events_.all(); }
    // Lets the bar draw `count` more frames: each time it sleeps, 50 ms pass.
    void runFrames(int count) {
        for (int i = 0; i < count; ++i) {
            // The bar draws a frame and then sleeps, so from a fresh start count steps lead to
            // count + 1 frames: 7 steps give 8. Advancing before the bar sleeps would lose the
            // step, hence the wait. A failed ASSERT leaves only this helper, and the calling test
            // goes on.
            ASSERT_TRUE(clock_.waitForParked(1));
            clock_.advance(VisualNotice::kFrame);
        }
    }
    // With a dialog the bar can outlast the notice, so the dispatcher's busy flag does not tell
    // when it ends. The 10 seconds are real time and only bound a hang; the result is the state
    // found at the end.
    bool waitUntilEffectEnds() const {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (notice_.effectRunning() && std::chrono::steady_clock::now() < end) {
            std::this_thread::yield();
        }
        return !notice_.effectRunning();
    }
    // Unlike the dispatcher's waitIdle, this gives up after 10 real seconds, so a notice stuck on
    // its dialog or bar becomes a failed check.
    bool waitUntilIdle() const {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (dispatcher_.visualBusy.load() != 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::yield();
        }
        return dispatcher_.visualBusy.load() == 0;
    }

    FakeClock clock_;
    EventLog log_{clock_, nullptr};
    MonitorState state_;
    test::RecordingTray tray_;
    test::RecordingNoticeScreen screen_;
    mutable std::mutex mutex_;
    VisualNoticeSettings settings_;
    test::LoggedMessages events_{log_};
    // The settings are copied out under the lock at each request, so a call of choose between two
    // dispatches takes effect for the later one.
    VisualNotice notice_{{clock_, tray_, screen_, state_, [this] {
                              std::lock_guard lock(mutex_);
                              return settings_;
                          }}};
    NoAudioNotifier audio_;
    // Default notice settings are enough, since no rule here sets an e-mail action.
    NotificationDispatcher dispatcher_{
        {state_, log_, notice_, audio_, [] { return NoticeSettings{}; }}};
};

TEST_F(VisualNoticeTest, WithEverythingOffOnlyTheEventIsWritten) {
    choose(false, false, false, false, 60);
    dispatcher_.dispatch(cpuRule());
    // The clock is not advanced: with neither a dialog nor a bar, nothing holds the notice.
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(events(), (std::vector<std::string>{"Visual notification for db-01 (10.0.0.7)"}));
    EXPECT_TRUE(tray_.balloonsShown().empty());
    EXPECT_TRUE(tray_.flashes().empty());
    EXPECT_TRUE(screen_.reds().empty());
    EXPECT_TRUE(screen_.dialogs().empty());
}

TEST_F(VisualNoticeTest, TheBalloonAndTheFlashGoToTheTrayAndTheNoticeGoesOn) {
    choose(true, false, false, true, 45);
    dispatcher_.dispatch(cpuRule());
    ASSERT_TRUE(waitUntilIdle());
    const auto balloons = tray_.balloonsShown();
    ASSERT_EQ(balloons.size(), 1U);
    EXPECT_EQ(balloons[0].title, "db-01 (10.0.0.7)");
    EXPECT_EQ(balloons[0].text,
              "Resource: \tCPU Load (%)\nCurrent Value: \t97\nTrigger Value: \t90");
    EXPECT_EQ(balloons[0].icon, BalloonIcon::Information);
    // The balloon has a timeout of 10 seconds of its own; the chosen 45 goes to the flash.
    EXPECT_EQ(balloons[0].timeoutSeconds, 10);
    EXPECT_EQ(tray_.flashes(), (std::vector<int>{45}));
}

TEST_F(VisualNoticeTest, BalloonTextsAreCutToTheTraysLimits) {
    choose(true, false, false, false, 60);
    // A host name of 300 characters and a two-byte character across the title's limit.
    state_.setHost(std::string(62, 'h') + "\xC3\xA9" + std::string(236, 'h'), "10.0.0.7");
    RuleEntry rule = cpuRule();
    rule.firedName = std::string(300, 'n');
    dispatcher_.dispatch(rule);
    ASSERT_TRUE(waitUntilIdle());
    const auto balloons = tray_.balloonsShown();
    ASSERT_EQ(balloons.size(), 1U);
    // The two-byte character takes bytes 63 and 64, and the limit falls between them. It is
    // dropped whole, which leaves 62 bytes and no broken UTF-8.
    EXPECT_EQ(balloons[0].title, std::string(62, 'h'));
    // The label with its tab takes 11 bytes and the name 300, so the limit of 255 is passed within
    // the first line.
    EXPECT_EQ(balloons[0].text.size(), 255U);
    EXPECT_EQ(balloons[0].text.rfind("Resource: \tnnn", 0), 0U);
}

TEST_F(VisualNoticeTest, TheBarPulsesDurationTimesAndTheNoticeEndsWithIt) {
    choose(false, false, true, false, 3);
    dispatcher_.dispatch(cpuRule());
    runFrames(65);
    // The 66th frame is on screen: the notice lasts as long as the bar.
    ASSERT_TRUE(clock_.waitForParked(1));
    EXPECT_EQ(screen_.reds(), pulses(3));
    EXPECT_EQ(dispatcher_.visualBusy.load(), 1);
    EXPECT_TRUE(notice_.effectRunning());
    EXPECT_EQ(screen_.barText(), "db-01 (10.0.0.7) - CPU Load (%): 97");
    // One more step lets the 50 ms of the last frame run out. The bar then hides once without
    // drawing a 67th frame, and the notice ends with it.
    clock_.advance(VisualNotice::kFrame);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(screen_.reds().size(), 66U);
    EXPECT_FALSE(screen_.barShown());
    EXPECT_EQ(screen_.hides(), 1);
    EXPECT_FALSE(notice_.effectRunning());
}

TEST_F(VisualNoticeTest, WithTheDialogTheBarPulsesWhileTheDialogIsUp) {
    choose(false, true, true, false, 2);
    dispatcher_.dispatch(cpuRule());
    ASSERT_TRUE(screen_.waitForDialog(true));
    runFrames(10);
    EXPECT_TRUE(screen_.dialogOpen());
    // At least 10, not exactly 11: after the last step nothing waits for the bar to sleep again,
    // so the eleventh frame may still be on its way.
    EXPECT_GE(screen_.reds().size(), 10U);
    // OK ends the notice; the bar goes on to its end.
    screen_.pressOk();
    // The clock stands still here, so it is OK that ends the notice while the bar sleeps on.
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(notice_.effectRunning());
    // The first frame needed no step and 10 steps are done, which accounts for 11 of the 44
    // frames; 33 more steps bring the last one.
    runFrames(44 - 11);
    ASSERT_TRUE(clock_.waitForParked(1));
    clock_.advance(VisualNotice::kFrame);
    EXPECT_TRUE(waitUntilEffectEnds());
    EXPECT_EQ(screen_.reds(), pulses(2));
}

// Fleet mode: the notice is about the host that fired, not the one in the main window.
TEST_F(VisualNoticeTest, ANoticeCarryingItsHostShowsThatHostInTheBalloonAndTheDialog) {
    choose(true, true, false, false, 60);
    // Each value differs from what state_ holds for db-01, so a text mixed from both hosts would
    // show.
    auto fired = std::make_shared<MonitorSnapshot>();
    fired->hostName = "node-9";
    fired->hostAddress = "10.9.9.9";
    fired->uptime = {1, 2, 3, 4};
    fired->bootDate = "Monday, March 18, 2002";
    fired->bootTime = "15:38:22";
    RuleEntry rule = cpuRule();
    rule.host = fired;
    dispatcher_.dispatch(rule);
    ASSERT_TRUE(screen_.waitForDialog(true));
    const auto dialogs = screen_.dialogs();
    ASSERT_EQ(dialogs.size(), 1U);
    EXPECT_EQ(dialogs[0].hostName, "node-9");
    EXPECT_EQ(dialogs[0].address, "10.9.9.9");
    EXPECT_EQ(dialogs[0].uptime, "1 days, 2 hours, 3 minutes, 4 seconds");
    EXPECT_EQ(dialogs[0].bootTime, "Monday, March 18, 2002 (15:38:22)");
    screen_.pressOk();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(tray_.balloonsShown().size(), 1U);
    EXPECT_EQ(tray_.balloonsShown()[0].title, "node-9 (10.9.9.9)");
    EXPECT_EQ(events(), (std::vector<std::string>{"Visual notification for node-9 (10.9.9.9)"}));
}

TEST_F(VisualNoticeTest, TheDialogShowsTheTextsOfTheMomentTheNoticeStarted) {
    choose(false, true, false, false, 60);
    dispatcher_.dispatch(cpuRule());
    ASSERT_TRUE(screen_.waitForDialog(true));
    // The host changes while the dialog is up; the details were gathered when the notice started
    // and go on naming db-01.
    state_.setHost("web-02", "10.0.0.8");
    const auto dialogs = screen_.dialogs();
    ASSERT_EQ(dialogs.size(), 1U);
    const TriggeredDetails& d = dialogs[0];
    EXPECT_EQ(d.hostName, "db-01");
    EXPECT_EQ(d.address, "10.0.0.7");
    EXPECT_EQ(d.uptime, "2 days, 3 hours, 4 minutes, 5 seconds");
    EXPECT_EQ(d.bootTime, "03/19/02 (14:37:21)");
    EXPECT_EQ(d.resource, "CPU Load (%)");
    EXPECT_EQ(d.currentValue, "97");
    EXPECT_EQ(d.triggerValue, "90");
    screen_.pressOk();
    EXPECT_TRUE(waitUntilIdle());
}

TEST_F(VisualNoticeTest, ASecondFiringWhileTheDialogIsOpenShowsNothing) {
    choose(true, true, false, true, 60);
    dispatcher_.dispatch(cpuRule());
    ASSERT_TRUE(screen_.waitForDialog(true));
    // The first notice still keeps visualBusy at 1, so this one is dropped whole, its event
    // included.
    dispatcher_.dispatch(cpuRule());
    EXPECT_EQ(tray_.balloonsShown().size(), 1U);
    EXPECT_EQ(tray_.flashes().size(), 1U);
    EXPECT_EQ(events().size(), 1U);
    EXPECT_EQ(dispatcher_.visualBusy.load(), 1);
    screen_.pressOk();
    ASSERT_TRUE(waitUntilIdle());
    // Once it is closed, the next firing shows its notice again.
    dispatcher_.dispatch(cpuRule());
    // The balloon goes out before the dialog opens, so once the dialog is seen the second balloon
    // can be counted.
    ASSERT_TRUE(screen_.waitForDialog(true));
    EXPECT_EQ(tray_.balloonsShown().size(), 2U);
    EXPECT_EQ(events().size(), 2U);
    screen_.pressOk();
    EXPECT_TRUE(waitUntilIdle());
}

TEST_F(VisualNoticeTest, ABarStillPulsingIsNotStartedTwice) {
    choose(true, true, true, false, 2);
    dispatcher_.dispatch(cpuRule());
    ASSERT_TRUE(screen_.waitForDialog(true));
    // After 3 steps the bar is at its fourth frame when OK ends the first notice.
    runFrames(3);
    screen_.pressOk();
    ASSERT_TRUE(waitUntilIdle());
    dispatcher_.dispatch(cpuRule());  // balloon and dialog again, but the same bar
    ASSERT_TRUE(screen_.waitForDialog(true));
    EXPECT_EQ(tray_.balloonsShown().size(), 2U);
    // The first bar goes on from its fourth frame, so 40 more steps reach the 44th. A second bar
    // would add frames of its own and break the comparison with two pulses.
    runFrames(44 - 4);
    ASSERT_TRUE(clock_.waitForParked(1));
    EXPECT_EQ(screen_.reds(), pulses(2));
    clock_.advance(VisualNotice::kFrame);
    screen_.pressOk();
    EXPECT_TRUE(waitUntilIdle());
}

TEST_F(VisualNoticeTest, ClosingTheProgramEndsTheBarBeforeItsNextFrame) {
    choose(false, false, true, false, 60);
    dispatcher_.dispatch(cpuRule());
    runFrames(7);
    // Makes sure that the eighth frame is drawn and the bar asleep before the frames are counted
    // and the stop is sent.
    ASSERT_TRUE(clock_.waitForParked(1));
    ASSERT_EQ(screen_.reds().size(), 8U);
    notice_.requestStop();  // no time passes on the clock from here on
    // The notice ends although the clock stands still: the stop wakes the bar from its sleep, and
    // no ninth frame is drawn.
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(screen_.reds().size(), 8U);
    EXPECT_FALSE(screen_.barShown());
    EXPECT_FALSE(notice_.effectRunning());
    // Nothing of a later notice appears on the screen.
    choose(false, true, true, false, 60);
    dispatcher_.dispatch(cpuRule());
    // The stop lasts: a notice started after it returns at once and does not wait for a dialog
    // that nobody would close.
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(screen_.dialogs().empty());
    EXPECT_EQ(screen_.reds().size(), 8U);
}

TEST_F(VisualNoticeTest, ClosingTheWindowReleasesANoticeWaitingForItsDialog) {
    choose(false, true, true, false, 60);
    dispatcher_.dispatch(cpuRule());
    ASSERT_TRUE(screen_.waitForDialog(true));
    // With the bar asleep and the dialog open, the stop has to end two waits at the same time.
    ASSERT_TRUE(clock_.waitForParked(1));
    notice_.requestStop();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(screen_.dialogOpen());
    // The notice was tied to its dialog, so the end of the bar has to be waited for separately.
    EXPECT_TRUE(waitUntilEffectEnds());
    EXPECT_FALSE(screen_.barShown());
}

// Uses no fixture because it needs NoVisualNotifier in place of the real notice. The rule asks for
// both notices, yet only the audio one is logged and the visual busy flag reads 0 at the end.
TEST(VisualNoticeWithoutDesktop, LeavesNoEventAndShowsNothing) {
    FakeClock clock;
    EventLog log{clock, nullptr};
    MonitorState state;
    state.setHost("db-01", "10.0.0.7");
    const test::LoggedMessages events(log);
    NoVisualNotifier visual;
    NoAudioNotifier audio;
    // Declared after the log, the state and the notifiers it refers to, so it is destroyed before
    // them.
    NotificationDispatcher dispatcher({state, log, visual, audio, [] { return NoticeSettings{}; }});
    RuleEntry rule;
    rule.ActionVisual = 1;
    rule.ActionAudio = 1;
    dispatcher.dispatch(rule);
    dispatcher.waitIdle();
    EXPECT_EQ(events.all(), (std::vector<std::string>{"Audio notification for db-01 (10.0.0.7)"}));
    EXPECT_EQ(dispatcher.visualBusy.load(), 0);
}

}  // namespace
}  // namespace velkaro
