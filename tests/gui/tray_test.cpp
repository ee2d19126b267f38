// The tray icon on a fake desktop tray, and the main window's use of it.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <thread>

#include "gui/GuiTestSupport.h"
#include "monitor/gui/CMonitorDlg.h"
#include "resources/Icons.h"
#include "resources/ResourceIds.h"
#include "support/MemoryMainWindowStore.h"
#include "ui/CSystemTray.h"

namespace velkaro {
namespace {

using test::FakeTrayBackend;
using Activation = ui::TrayBackend::Activation;

// The tray works on a fake backend that records what reaches the desktop: tooltip, messages, icon,
// menu and visibility. Tests act through tray or fake->click and then read the fake. tray owns the
// backend, and fake is a plain pointer into it, so it must not be used once tray is gone.
struct TrayFixture : ::testing::Test {
    void SetUp() override {
        test::guiApp();
        auto backend = std::make_unique<FakeTrayBackend>();
        fake = backend.get();
        tray = std::make_unique<ui::CSystemTray>(std::move(backend));
    }
    FakeTrayBackend* fake = nullptr;
    std::unique_ptr<ui::CSystemTray> tray;
};

TEST_F(TrayFixture, TextsAreCutToTheTraysLimits) {
    tray->create("Velkaro", res::loadIcon(128), false);
    EXPECT_TRUE(fake->visible);
    tray->setTooltipText(std::string(200, 'x'));
    EXPECT_EQ(fake->toolTip.size(), 127);
    // 126 ASCII bytes and a two-byte character that does not fit whole.
    tray->setTooltipText(std::string(126, 'a') + "\xC3\xA9");
    // The limit counts UTF-8 bytes. 126 and 2 make 128, one more than the 127 allowed, so the last
    // character is dropped whole instead of being split into an invalid sequence.
    EXPECT_EQ(fake->toolTip, QString(126, QLatin1Char('a')));

    // The text is cut from 300 to 255 and the title from 70 to 63. The timeout goes in as seconds
    // and reaches the backend as milliseconds, so 10 becomes 10000.
    tray->showBalloonNow(std::string(300, 'b'), std::string(70, 't'), BalloonIcon::Information, 10);
    ASSERT_EQ(fake->messages.size(), 1U);
    EXPECT_EQ(fake->messages[0].text.size(), 255);
    EXPECT_EQ(fake->messages[0].title.size(), 63);
    EXPECT_EQ(fake->messages[0].icon, BalloonIcon::Information);
    EXPECT_EQ(fake->messages[0].timeoutMs, 10000);
}

TEST_F(TrayFixture, NoticesFromAnotherThreadArriveOnTheGuiThread) {
    tray->create("Velkaro", res::loadIcon(128), false);
    std::thread worker([this] {
        // The notices are sent through the TrayNotices interface, the part of the tray that may be
        // called from a thread other than the GUI's.
        TrayNotices& notices = *tray;
        notices.setTooltip("1 day, 0 hours, 0 minutes, 5 seconds");
        notices.showBalloon("Could not resolve nowhere", "nowhere", BalloonIcon::Information, 10);
        notices.flash(60);
    });
    worker.join();
    // Joining the worker delivers nothing by itself; the calls take effect when this thread runs
    // its event loop. The flash was sent last, so once it runs the tooltip and the balloon are
    // expected to have arrived too.
    EXPECT_TRUE(test::processUntil([&] { return tray->animating(); }));
    EXPECT_EQ(fake->toolTip, "1 day, 0 hours, 0 minutes, 5 seconds");
    ASSERT_EQ(fake->messages.size(), 1U);
    EXPECT_EQ(fake->messages[0].text, "Could not resolve nowhere");
    tray->stopAnimation();
    EXPECT_FALSE(tray->animating());
}

TEST_F(TrayFixture, AnimationStepsThroughItsFramesAndEndsAfterItsDuration) {
    const QIcon original = res::loadIcon(128);
    tray->create("Velkaro", original, false);
    tray->setIconList(ui::flashFrames());
    tray->animate(100, 60);
    std::vector<int> shown;
    qint64 t = 0;
    for (int tick = 0; tick < 11; ++tick) {
        t += 100;
        // The tick is given the time in milliseconds since the start, so the test needs no real
        // waiting. At 100 ms a frame, 900 shows frame 9, 1000 wraps round to 0 and 1100 shows 1.
        tray->animationTick(t);
        shown.push_back(tray->frameIndex());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));
    tray->animationTick(60999);  // 60 whole seconds: not past the duration yet
    EXPECT_TRUE(tray->animating());
    // 61000 ms are 61 whole seconds, the first count above the duration of 60, so this tick ends
    // the animation and puts the earlier icon back.
    tray->animationTick(61000);
    EXPECT_FALSE(tray->animating());
    EXPECT_EQ(fake->icon.cacheKey(), original.cacheKey());
}

TEST_F(TrayFixture, ANewAnimationEndsTheRunningOneFirst) {
    const QIcon original = res::loadIcon(128);
    tray->create("Velkaro", original, false);
    tray->setIconList(ui::flashFrames());
    tray->animate(100, 0);
    tray->animationTick(100);
    // If the running animation were not ended first, the new one would take a flash frame for the
    // icon to restore, and the last check of this test would fail.
    tray->animate(100, 0);  // restores the icon of before, then starts over
    EXPECT_EQ(tray->frameIndex(), 0);
    tray->stopAnimation();
    EXPECT_EQ(fake->icon.cacheKey(), original.cacheKey());
}

// Adds the main window to the tray fixture. The window works on store and on the base class's
// tray, so both have to outlive it; TearDown destroys it while they still exist.
class TrayWindowTest : public TrayFixture {
protected:
    void open(bool startIconized = false) {
        dlg = std::make_unique<CMonitorDlg>(store, *tray, startIconized);
        dlg->open();
    }
    void TearDown() override {
        if (dlg) {
            // The window is told that it is closing before it is destroyed. A test that has
            // already reset dlg skips this.
            dlg->beginClose();
        }
        dlg.reset();
    }
    // Actions carry their command number as data. The result is null for a command that is not in
    // the menu, and the callers use it unchecked, so they must ask for commands the menu has.
    QAction* trayAction(int command) const {
        for (QAction* a : dlg->trayMenu()->actions()) {
            if (a->data().toInt() == command) {
                return a;
            }
        }
        return nullptr;
    }
    // QMenu emits this signal just before it opens. Sending it by hand brings the item states up
    // to date without a popup that would wait for input.
    void openTrayMenu() const { emit dlg->trayMenu()->aboutToShow(); }

    MemoryMainWindowStore store;
    std::unique_ptr<CMonitorDlg> dlg;
};

TEST_F(TrayWindowTest, TheDefaultItemHidesAndShowsTheWindow) {
    open();
    EXPECT_EQ(fake->menu, dlg->trayMenu());
    EXPECT_EQ(tray->menuDefaultItem(), res::kCmdMinimize);

    fake->click(Activation::DoubleClick);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->iconized());
    EXPECT_EQ(tray->menuDefaultItem(), res::kCmdMaximize);

    fake->click(Activation::Trigger);  // trays without double clicks send single clicks
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->iconized());
    EXPECT_EQ(tray->menuDefaultItem(), res::kCmdMinimize);

    // A double click reports its first click too: the command runs once, not twice.
    fake->click(Activation::Trigger);
    // Had both clicks run the command, the window would have been hidden and shown again, and the
    // next check would find it visible.
    fake->click(Activation::DoubleClick);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(tray->menuDefaultItem(), res::kCmdMaximize);

    fake->click(Activation::Context);  // the menu itself; no command
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(TrayWindowTest, TrayMenuItemStatesFollowTheWindow) {
    open();
    openTrayMenu();
    // The item for the state the window is already in is disabled. Hiding the window swaps the
    // two, along with the default item and its bold font.
    EXPECT_FALSE(trayAction(res::kCmdMaximize)->isEnabled());
    EXPECT_TRUE(trayAction(res::kCmdMinimize)->isEnabled());
    // The default item (what a click on the icon runs) is the menu's default, in bold.
    EXPECT_EQ(dlg->trayMenu()->defaultAction(), trayAction(res::kCmdMinimize));
    EXPECT_TRUE(trayAction(res::kCmdMinimize)->font().bold());
    EXPECT_FALSE(trayAction(res::kCmdMaximize)->font().bold());
    EXPECT_FALSE(trayAction(res::kCmdExit)->font().bold());
    EXPECT_TRUE(trayAction(res::kCmdExit)->isEnabled());
    EXPECT_FALSE(trayAction(res::kCmdHostList)->isEnabled());  // its dialog is not here

    dlg->runCommand(res::kCmdMinimize);
    openTrayMenu();
    EXPECT_TRUE(trayAction(res::kCmdMaximize)->isEnabled());
    EXPECT_FALSE(trayAction(res::kCmdMinimize)->isEnabled());
    EXPECT_EQ(dlg->trayMenu()->defaultAction(), trayAction(res::kCmdMaximize));
    EXPECT_TRUE(trayAction(res::kCmdMaximize)->font().bold());
    EXPECT_FALSE(trayAction(res::kCmdMinimize)->font().bold());

    QSignalSpy exitSpy(dlg.get(), &CMonitorDlg::exitRequested);
    trayAction(res::kCmdExit)->trigger();
    EXPECT_EQ(exitSpy.count(), 1);
}

TEST_F(TrayWindowTest, ACommandWithAHandlerIsEnabledAndItsAcceleratorWorksInTheHostBox) {
    open();
    int opened = 0;
    dlg->setCommandHandler(res::kCmdHostList, [&] { ++opened; });
    openTrayMenu();
    EXPECT_TRUE(trayAction(res::kCmdHostList)->isEnabled());
    dlg->activateWindow();
    // Keyboard shortcuts reach an active window, so the key presses below would prove nothing
    // without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    QWidget* hostBox = dlg->controls().hostBox;
    // The focus is put in the host box on purpose, since an input field could keep a Ctrl key for
    // itself before the window's accelerator sees it.
    hostBox->setFocus();
    QTest::keyClick(hostBox, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(opened, 1);
    QTest::keyClick(hostBox, Qt::Key_R, Qt::ControlModifier);  // Rules: no handler
    EXPECT_EQ(opened, 1);
}

TEST_F(TrayWindowTest, CloseButtonHidesInTheTrayUnlessXButtonQuit) {
    open();
    QSignalSpy exitSpy(dlg.get(), &CMonitorDlg::exitRequested);
    // The setting is changed after the window was opened, so the test also shows that it is read
    // at each close and not just once at the start.
    store.setXButtonQuit(false);
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->iconized());
    EXPECT_EQ(exitSpy.count(), 0);

    dlg->runCommand(res::kCmdMaximize);
    store.setXButtonQuit(true);
    dlg->close();
    EXPECT_EQ(exitSpy.count(), 1);
    EXPECT_FALSE(dlg->iconized());
}

TEST_F(TrayWindowTest, MinimiseButtonHidesInTheTray) {
    open();
    dlg->showMinimized();
    // Hiding follows from the minimised state through the event loop, so it has to be waited for.
    EXPECT_TRUE(test::processUntil([&] { return !dlg->isVisible(); }));
    EXPECT_TRUE(dlg->iconized());
    dlg->runCommand(res::kCmdMaximize);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isMinimized());
}

TEST_F(TrayWindowTest, WithoutATrayMinimisingKeepsTheWindowInTheTaskBar) {
    fake->available = false;
    open();
    store.setXButtonQuit(false);
    dlg->close();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->isMinimized());
    EXPECT_TRUE(dlg->iconized());
    // This is what choosing the window in the task bar does. The iconized flag follows through the
    // event loop.
    dlg->showNormal();
    EXPECT_TRUE(test::processUntil([&] { return !dlg->iconized(); }));
}

TEST_F(TrayWindowTest, AWindowInATrayThatWentAwayComesBackToTheTaskBar) {
    open();
    dlg->runCommand(res::kCmdMinimize);
    dlg->ensureReachable();
    EXPECT_FALSE(dlg->isVisible());  // the tray is still there
    fake->available = false;         // the tray program ended
    dlg->ensureReachable();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->isMinimized());
    EXPECT_TRUE(dlg->iconized());
}

TEST_F(TrayWindowTest, StartedHiddenItWaitsInTheTray) {
    open(true);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->iconized());
    EXPECT_TRUE(fake->visible);
    EXPECT_EQ(tray->menuDefaultItem(), res::kCmdMaximize);
    EXPECT_FALSE(dlg->bringToFront());  // a second start leaves it in the tray
    fake->click(Activation::DoubleClick);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(TrayWindowTest, StoredIconizedWithoutATrayOpensMinimised) {
    fake->available = false;
    // The third number is the iconized flag. It is stored before opening, and open gets false, so
    // the minimised start comes from the stored placement alone.
    store.writePlacement({0, 0, 1});
    open(false);
    EXPECT_TRUE(dlg->isMinimized());
    EXPECT_TRUE(dlg->bringToFront());
    EXPECT_FALSE(dlg->isMinimized());
}

TEST_F(TrayWindowTest, PlacementIsSavedAndUsedOnlyWhereItIsOnAScreen) {
    struct Case {
        WindowPlacement stored;
        bool used;
    };
    const Case cases[] = {
        {{100, 80, 0}, true},
        {{0, 120, 0}, false},      // at the left edge: the default position
        {{-40, 120, 0}, false},    // off the left of the screen
        {{9000, 9000, 0}, false},  // beyond every screen
    };
    for (const auto& c : cases) {
        store.writePlacement(c.stored);
        open();
        // The frame's corner is compared, not that of the client area, because the placement is
        // stored for the window with its frame.
        const QPoint at = dlg->frameGeometry().topLeft();
        if (c.used) {
            EXPECT_EQ(at, QPoint(c.stored.horizPos, c.stored.vertPos));
        } else {
            EXPECT_NE(at, QPoint(c.stored.horizPos, c.stored.vertPos)) << c.stored.horizPos;
        }
        // Hidden first, so that the destructor has an iconized state of 1 to save.
        dlg->runCommand(res::kCmdMinimize);
        dlg->beginClose();
        dlg.reset();  // saves where it was and that it was in the tray
        const WindowPlacement saved = store.readPlacement();
        // The place in use is saved, even where the stored one was refused: after 9000, 9000 the
        // store holds the position the window really had.
        EXPECT_EQ(QPoint(saved.horizPos, saved.vertPos), at);
        EXPECT_EQ(saved.iconized, 1U);
        store.writePlacement({});
    }
}

}  // namespace
}  // namespace velkaro
