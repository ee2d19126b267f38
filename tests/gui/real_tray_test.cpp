// The tray of a real desktop: run under Xvfb with trayer (tests/gui/with-tray.sh);
// skipped where the platform has no tray.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSystemTrayIcon>
#include <cstdlib>
#include <filesystem>

#include "app/gui/CInstanceChecker.h"
#include "gui/GuiTestSupport.h"
#include "monitor/gui/CMonitorDlg.h"
#include "resources/ResourceIds.h"
#include "support/MemoryMainWindowStore.h"
#include "support/TempDir.h"
#include "ui/CSystemTray.h"
#include "ui/QtTrayBackend.h"

namespace velkaro {
namespace {

// Runs the main window against the desktop's own tray instead of a fake one. SetUp() waits for a
// tray and builds the CSystemTray on a QtTrayBackend; open() then makes the window on top of it,
// and the tests send it menu commands or the icon's signals. The last test leaves that window
// aside and starts the built program twice as separate processes.
class RealTrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApp();
        // With this variable set, a missing tray is a failure after up to 15 seconds; without it
        // the test is skipped with no waiting time.
        const bool expected = std::getenv("VELKARO_EXPECT_TRAY") != nullptr;
        // Trays register a moment after they start.
        const bool available = test::processUntil(
            [] { return QSystemTrayIcon::isSystemTrayAvailable(); }, expected ? 15000 : 0);
        if (!available) {
            if (expected) {
                FAIL() << "no system tray appeared on the virtual display";
            }
            GTEST_SKIP() << "no system tray on this platform";
        }
        auto backend = std::make_unique<ui::QtTrayBackend>();
        // Kept before the move, as the tray then owns the backend; valid until tray.reset().
        backend_ = backend.get();
        tray = std::make_unique<ui::CSystemTray>(std::move(backend));
    }
    void TearDown() override {
        // Null if SetUp() skipped or the test never called open().
        if (dlg) {
            dlg->beginClose();
        }
        // The window was given a reference to the tray, so it goes first.
        dlg.reset();
        tray.reset();
    }
    void open(bool startIconized) {
        dlg = std::make_unique<CMonitorDlg>(store, *tray, startIconized);
        dlg->open();
    }

    MemoryMainWindowStore store;
    ui::QtTrayBackend* backend_ = nullptr;
    std::unique_ptr<ui::CSystemTray> tray;
    std::unique_ptr<CMonitorDlg> dlg;
};

TEST_F(RealTrayTest, HidesIntoTheTrayAndComesBack) {
    open(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    EXPECT_TRUE(backend_->isVisible());
    dlg->runCommand(res::kCmdMinimize);
    // Minimizing hides the window altogether; iconized() is what tells this state.
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->iconized());
    dlg->runCommand(res::kCmdMaximize);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    EXPECT_FALSE(dlg->iconized());
}

TEST_F(RealTrayTest, TheIconsClicksRunTheDefaultItem) {
    open(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    // Emitting Qt's signal stands in for a mouse click. The default item changes with the state:
    // the double click hides the window, the single click then shows it.
    emit backend_->icon().activated(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(dlg->isVisible());
    emit backend_->icon().activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(RealTrayTest, StartedWithSlashIItStaysInTheTray) {
    open(true);
    // Lets a queued show take effect before the window is checked to be hidden.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->isMinimized());
    EXPECT_TRUE(backend_->isVisible());
    EXPECT_EQ(tray->menuDefaultItem(), res::kCmdMaximize);
}

TEST_F(RealTrayTest, TheProgramStartedWithSlashIIsLeftInTheTrayByASecondStart) {
    test::TempDir config;
    test::TempDir runtime;
    // The XDG rules ask for a runtime directory that only its user can enter.
    ASSERT_EQ(chmod(runtime.path().c_str(), 0700), 0);
    test::storeNoUpdateCheck(config.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both processes get these directories, so they meet each other and not a copy the user has
    // running.
    env.insert("VELKARO_CONFIG_DIR", QString::fromStdString(config.path().string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
    env.insert("LSAN_OPTIONS", QStringLiteral("suppressions=") + test::kLsanSuppressions);
    const QString program = QStringLiteral(VELKARO_BINARY_DIR "/src/velkaro");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {"/I"});
    ASSERT_TRUE(first.waitForStarted(5000));
    // The second start must come after the socket exists, or it could take itself for the first.
    ASSERT_TRUE(test::processUntil(
        [&] { return std::filesystem::exists(runtime.path() / CInstanceChecker::kSocketFile); },
        15000));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(15000));
    const QString said = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(said.contains("already running")) << said.toStdString();
    EXPECT_FALSE(said.contains("brought to the front")) << said.toStdString();
    // The first process would run on; it has to end before its directories are removed.
    first.kill();
    first.waitForFinished(5000);
}

}  // namespace
}  // namespace velkaro
