#pragma once

// A visual notice on real widgets: the fake clock paces its bar, the fake tray takes its
// balloon and flashing, and QtNoticeScreen draws on this test's GUI thread, which keeps
// processing events while the notice's thread waits on it.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "gui/GuiTestSupport.h"
#include "monitor/MonitorState.h"
#include "notify/VisualNotice.h"
#include "notify/gui/CResourceTriggeredDlg.h"
#include "notify/gui/NoticeBar.h"
#include "notify/gui/QtNoticeScreen.h"
#include "support/FakeClock.h"
#include "ui/CSystemTray.h"

namespace velkaro::test {

class VisualNoticeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        guiApp();
        auto backend = std::make_unique<FakeTrayBackend>();
        fake = backend.get();
        tray = std::make_unique<ui::CSystemTray>(std::move(backend));
        screen = std::make_unique<QtNoticeScreen>();
        notice =
            std::make_unique<VisualNotice>(VisualNotice::Deps{clock, *tray, *screen, state, [this] {
                                                                  std::lock_guard lock(mutex);
                                                                  return settings;
                                                              }});
        state.setHost("db-01", "10.0.0.7");
        state.setUptime(UptimeParts{2, 3, 4, 5});
        state.setBoot("03/19/02", "14:37:21");
    }
    void TearDown() override {
        notice->requestStop();
        screen->close();
        running = {};  // joins
        notice.reset();
        screen.reset();
        tray.reset();
    }

    void choose(bool balloon, bool dialog, bool effect, bool flash, int duration) {
        std::lock_guard lock(mutex);
        settings = {balloon, dialog, effect, flash, duration};
    }
    // Starts a notice for a CPU rule on a thread of its own, as the dispatcher does.
    void fire() {
        RuleEntry rule;
        rule.ActionVisual = 1;
        rule.firedName = "CPU Load (%)";
        rule.firedValue = 97;
        rule.firedTrigger = 90;
        done = false;
        running = std::jthread([this, rule](std::stop_token stop) {
            notice->runVisualNotice(rule, stop);
            done = true;
        });
    }
    // Lets the GUI work until the bar has drawn its next frame and sleeps after it.
    bool barSleeps() {
        return processUntil([this] { return clock.parked() == 1; });
    }
    // Ends the current frame's 50 ms and waits for the next frame.
    bool nextFrame() {
        clock.advance(VisualNotice::kFrame);
        return barSleeps();
    }
    bool noticeEnded() {
        return processUntil([this] { return done.load(); });
    }
    [[nodiscard]] static QRect workArea() {
        return QGuiApplication::primaryScreen()->availableGeometry();
    }

    FakeClock clock;
    MonitorState state;
    FakeTrayBackend* fake = nullptr;
    std::unique_ptr<ui::CSystemTray> tray;
    std::unique_ptr<QtNoticeScreen> screen;
    std::unique_ptr<VisualNotice> notice;
    std::mutex mutex;
    VisualNoticeSettings settings;
    std::atomic<bool> done{false};
    std::jthread running;
};

}  // namespace velkaro::test
