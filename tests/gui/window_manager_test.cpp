// The desktop program as a person meets it: on a virtual display with a real window
// manager (openbox) and a real tray (trayer), each case checks what the window manager
// sees (WM_STATE, mapped or not, where the frame is), not only what the program believes.
// Run by tests/gui/with-window-manager.sh, which sets VELKARO_EXPECT_WM; skipped
// elsewhere.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdlib>
#include <filesystem>

#include "app/gui/CInstanceChecker.h"
#include "app/gui/DisplayProbe.h"
#include "base/AppSettings.h"
#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "gui/GuiTestSupport.h"
#include "gui/X11Desktop.h"
#include "monitor/gui/CMonitorDlg.h"
#include "monitor/gui/RegistryMainWindowStore.h"
#include "platform/registry/RegistryStore.h"
#include "resources/ResourceIds.h"
#include "support/MemoryMainWindowStore.h"
#include "support/TempDir.h"
#include "ui/CSystemTray.h"
#include "ui/QtTrayBackend.h"

namespace velkaro {
namespace {

using test::X11Desktop;
using WmState = X11Desktop::WmState;
using Window = X11Desktop::Window;

constexpr int kWaitMs = 15000;
// How long a window must stay as it is to count as settled: the fault this guards against
// mapped the window again within a second.
constexpr int kSettleMs = 1500;

template <typename Pred>
bool waitUntil(Pred done, int timeoutMs = kWaitMs) {
    return QTest::qWaitFor(done, timeoutMs);
}

// Whether `holds` stays true for `ms`, looking every 50 ms.
template <typename Pred>
bool holdsFor(Pred holds, int ms = kSettleMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (!holds()) {
            return false;
        }
        QTest::qWait(50);
    }
    return holds();
}

// A left click (or two) on a window, through the X server's input like a person's.
void click(Window window, int times = 1) {
    QStringList args{"mousemove", "--window", QString::number(window), "8", "8", "click"};
    if (times > 1) {
        args << "--repeat" << QString::number(times) << "--delay"
             << "80";
    }
    args << "1";
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0);
}

// trayer, the XEmbed tray of a small desktop, started and ended by a test.
class TrayHost {
public:
    ~TrayHost() { kill(); }
    bool start(X11Desktop& x) {
        process_.start(QStringLiteral("trayer"),
                       {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                        "120", "--heighttype", "pixel", "--height", "24"});
        return process_.waitForStarted(5000) && waitUntil([&] { return x.trayRunning(); });
    }
    void kill() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

private:
    QProcess process_;
};

// The desktop program of this build with settings and a runtime folder of its own.
class DesktopProgram {
public:
    DesktopProgram(const std::filesystem::path& config, const std::filesystem::path& runtime) {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("VELKARO_CONFIG_DIR", QString::fromStdString(config.string()));
        env_.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        env_.insert("LSAN_OPTIONS", QStringLiteral("suppressions=") + test::kLsanSuppressions);
        env_.insert("QT_QPA_PLATFORM", "xcb");
    }
    ~DesktopProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    void setEnv(const QString& name, const QString& value) { env_.insert(name, value); }
    void unsetEnv(const QString& name) { env_.remove(name); }
    bool start(const QStringList& args = {}) {
        process_.setProcessEnvironment(env_);
        process_.start(QStringLiteral(VELKARO_BINARY_DIR "/src/velkaro"), args);
        return process_.waitForStarted(5000);
    }
    [[nodiscard]] pid_t pid() const { return static_cast<pid_t>(process_.processId()); }
    [[nodiscard]] bool running() const { return process_.state() == QProcess::Running; }
    // Asked to end by its session: it ends as by Exit, saving where its window was.
    bool stop() {
        process_.terminate();
        return finished();
    }
    bool finished() {
        return process_.waitForFinished(kWaitMs) && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }
    [[nodiscard]] QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

private:
    QProcessEnvironment env_;
    QProcess process_;
};

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("VELKARO_EXPECT_WM") == nullptr) {
            GTEST_SKIP() << "needs a window manager: runs under tests/gui/with-window-manager.sh";
        }
        test::guiApp();
        ASSERT_TRUE(x.connected()) << "no X display";
        ASSERT_TRUE(waitUntil([&] { return x.windowManagerRunning(); }))
            << "no window manager on the display";
        ASSERT_EQ(chmod(runtime.path().c_str(), 0700), 0);
    }

    // The main window, once the program has shown it.
    Window mainWindow() {
        Window w = 0;
        waitUntil([&] { return (w = x.findWindow(program.pid(), "Velkaro")) != 0; });
        return w;
    }
    Window trayIcon() {
        Window w = 0;
        waitUntil([&] { return (w = x.findTrayIcon(program.pid())) != 0; });
        return w;
    }
    bool shown(Window w) { return x.wmState(w) == WmState::Normal && x.mapped(w); }
    // Hidden in the tray: withdrawn, so neither on screen nor in the task bar.
    bool inTray(Window w) { return x.wmState(w) == WmState::Withdrawn && !x.mapped(w); }
    bool inTaskBar(Window w) { return x.wmState(w) == WmState::Iconic && !x.mapped(w); }
    // The frame comes to rest at `corner` (the window manager may animate it there).
    bool settlesAt(Window w, QPoint corner) {
        return waitUntil([&] { return x.frameCorner(w) == corner; });
    }
    // The main window is not on screen (never created counts too).
    bool notShown() {
        const Window w = x.findWindow(program.pid(), "Velkaro");
        return w == 0 || !x.mapped(w);
    }

    // What the program saved at its end, read as it reads it at its start.
    WindowPlacement stored() {
        RegistryStore store(config.path());
        const AppSettings settings;
        return RegistryMainWindowStore(store, settings).readPlacement();
    }
    void writeSetting(std::string_view keyName, const std::string& value, std::uint32_t data) {
        RegistryStore store(config.path());
        RegistryKey key(store);
        key.create(RegistryRoot::CurrentUser, registry::productKey(keyName));
        key.writeDword(value, data);
    }

    X11Desktop x;
    test::TempDir config;
    test::TempDir runtime;
    TrayHost tray;
    DesktopProgram program{config.path(), runtime.path()};
};

TEST_F(WindowManagerTest, MinimisingHidesInTheTrayEveryTimeAndTheTrayBringsItBack) {
    ASSERT_TRUE(tray.start(x));
    ASSERT_TRUE(program.start());
    const Window w = mainWindow();
    ASSERT_NE(w, 0U);
    ASSERT_TRUE(waitUntil([&] { return shown(w); }));
    const QPoint corner = x.frameCorner(w);
    const Window icon = trayIcon();
    ASSERT_NE(icon, 0U);
    for (int round = 1; round <= 3; ++round) {
        x.requestMinimise(w);  // the title bar's button
        ASSERT_TRUE(waitUntil([&] { return inTray(w); })) << "round " << round;
        EXPECT_TRUE(holdsFor([&] { return inTray(w); }))
            << "it came back by itself, round " << round;
        click(icon);  // the default item: Maximize
        ASSERT_TRUE(waitUntil([&] { return shown(w); })) << "round " << round;
        EXPECT_TRUE(settlesAt(w, corner)) << "round " << round;
        // Longer than a double click: the next click is a click of its own.
        EXPECT_TRUE(holdsFor([&] { return shown(w); })) << "round " << round;
    }
    // While shown the default item is Minimize. A double click runs the default item
    // once, though the tray reports its first click as a click of its own.
    click(icon);
    ASSERT_TRUE(waitUntil([&] { return inTray(w); }));
    click(icon, 2);
    ASSERT_TRUE(waitUntil([&] { return shown(w); }));
    EXPECT_TRUE(holdsFor([&] { return shown(w); }));
    ASSERT_TRUE(program.stop());
    EXPECT_EQ(stored().iconized, 0U);
}

TEST_F(WindowManagerTest, TheCloseButtonHidesInTheTrayOrWithXButtonQuitEndsTheProgram) {
    ASSERT_TRUE(tray.start(x));
    for (const std::uint32_t quit : {0U, 1U}) {
        writeSetting(registry::kGeneral, "XButtonQuit", quit);
        writeSetting(registry::kInit, "Iconized", 0);  // the case before left it in the tray
        ASSERT_TRUE(program.start());
        const Window w = mainWindow();
        ASSERT_TRUE(waitUntil([&] { return w != 0 && shown(w); })) << quit;
        x.requestClose(w);
        if (quit == 0) {
            ASSERT_TRUE(waitUntil([&] { return inTray(w); }));
            EXPECT_TRUE(holdsFor([&] { return inTray(w) && program.running(); }));
            ASSERT_TRUE(program.stop());
            EXPECT_EQ(stored().iconized, 1U);
        } else {
            ASSERT_TRUE(program.finished()) << program.errors().toStdString();
            EXPECT_EQ(stored().iconized, 0U);
        }
    }
}

TEST_F(WindowManagerTest, TheStoredIconizedMatchesTheScreenAcrossRestarts) {
    ASSERT_TRUE(tray.start(x));
    ASSERT_TRUE(program.start());
    Window w = mainWindow();
    ASSERT_TRUE(waitUntil([&] { return w != 0 && shown(w); }));
    x.requestMinimise(w);
    ASSERT_TRUE(waitUntil([&] { return inTray(w); }));
    ASSERT_TRUE(program.stop());
    EXPECT_EQ(stored().iconized, 1U);

    // Hidden at the end: hidden at the start, and the tray's default item shows it.
    ASSERT_TRUE(program.start());
    const Window icon = trayIcon();
    ASSERT_NE(icon, 0U);
    EXPECT_TRUE(holdsFor([&] { return notShown(); }));
    click(icon);
    w = mainWindow();
    ASSERT_TRUE(waitUntil([&] { return w != 0 && shown(w); }));
    ASSERT_TRUE(program.stop());
    EXPECT_EQ(stored().iconized, 0U);

    // Shown at the end: shown at the start.
    ASSERT_TRUE(program.start());
    w = mainWindow();
    ASSERT_TRUE(waitUntil([&] { return w != 0 && shown(w); }));
    ASSERT_TRUE(program.stop());
    EXPECT_EQ(stored().iconized, 0U);
}

TEST_F(WindowManagerTest, TheWindowOpensWhereItWasOverThreeRestarts) {
    ASSERT_TRUE(tray.start(x));
    ASSERT_TRUE(program.start());
    Window w = mainWindow();
    ASSERT_TRUE(waitUntil([&] { return w != 0 && shown(w); }));
    const QPoint where(200, 150);
    x.requestMove(w, where);  // where the operator drags it
    ASSERT_TRUE(settlesAt(w, where));
    // It stays there (and the program has heard of it by then).
    EXPECT_TRUE(holdsFor([&] { return x.frameCorner(w) == where; }));
    ASSERT_TRUE(program.stop());
    for (int start = 1; start <= 3; ++start) {
        EXPECT_EQ(QPoint(stored().horizPos, stored().vertPos), where) << "start " << start;
        ASSERT_TRUE(program.start());
        w = mainWindow();
        ASSERT_TRUE(waitUntil([&] { return w != 0 && shown(w); }));
        EXPECT_TRUE(settlesAt(w, where)) << "start " << start;
        ASSERT_TRUE(program.stop());
    }
    EXPECT_EQ(QPoint(stored().horizPos, stored().vertPos), where);
}

TEST_F(WindowManagerTest, StartedWithSlashIItWaitsInTheTray) {
    ASSERT_TRUE(tray.start(x));
    ASSERT_TRUE(program.start({"/i"}));
    const Window icon = trayIcon();
    ASSERT_NE(icon, 0U);
    EXPECT_TRUE(holdsFor([&] { return notShown(); }));
    click(icon);
    const Window w = mainWindow();
    ASSERT_TRUE(waitUntil([&] { return w != 0 && shown(w); }));
}

TEST_F(WindowManagerTest, StartedWithSlashIWithoutATrayItOpensMinimisedInTheTaskBar) {
    program.setEnv("VELKARO_START_WAIT_SECONDS", "1");
    ASSERT_TRUE(program.start({"/i"}));
    bool poppedUp = false;
    Window w = 0;
    ASSERT_TRUE(waitUntil([&] {
        w = x.findWindow(program.pid(), "Velkaro");
        poppedUp = poppedUp || (w != 0 && x.mapped(w));
        return w != 0 && x.wmState(w) == WmState::Iconic;
    }));
    EXPECT_FALSE(poppedUp) << "it showed itself in front of the user";
    EXPECT_TRUE(holdsFor([&] { return inTaskBar(w); }));
    x.requestActivate(w);  // a click on its task bar button
    ASSERT_TRUE(waitUntil([&] { return shown(w); }));
    ASSERT_TRUE(program.stop());
    EXPECT_EQ(stored().iconized, 0U);
}

TEST_F(WindowManagerTest, ATrayThatEndsWhileTheWindowIsHiddenLeavesItInTheTaskBar) {
    ASSERT_TRUE(tray.start(x));
    ASSERT_TRUE(program.start());
    const Window w = mainWindow();
    ASSERT_TRUE(waitUntil([&] { return w != 0 && shown(w); }));
    const QPoint corner = x.frameCorner(w);
    x.requestMinimise(w);
    ASSERT_TRUE(waitUntil([&] { return inTray(w); }));
    tray.kill();
    ASSERT_TRUE(waitUntil([&] { return inTaskBar(w); }));
    x.requestActivate(w);
    ASSERT_TRUE(waitUntil([&] { return shown(w); }));
    EXPECT_TRUE(settlesAt(w, corner));
    // A tray that starts again takes the icon back, and the window hides in it again.
    ASSERT_TRUE(tray.start(x));
    ASSERT_NE(trayIcon(), 0U);
    x.requestMinimise(w);
    ASSERT_TRUE(waitUntil([&] { return inTray(w); }));
    EXPECT_TRUE(holdsFor([&] { return inTray(w); }));
}

// A second start brings up a window minimised in the task bar and leaves one hidden in
// the tray where it is.
TEST_F(WindowManagerTest, ASecondStartBringsUpAMinimisedWindowButLeavesTheTrayAlone) {
    DesktopProgram second{config.path(), runtime.path()};
    const auto secondStart = [&] {
        return second.start() && second.finished() ? second.errors() : QStringLiteral("failed");
    };
    ASSERT_TRUE(tray.start(x));
    ASSERT_TRUE(program.start());
    const Window w = mainWindow();
    ASSERT_TRUE(waitUntil([&] { return w != 0 && shown(w); }));
    x.requestMinimise(w);
    ASSERT_TRUE(waitUntil([&] { return inTray(w); }));
    EXPECT_TRUE(secondStart().contains("already running\n"));
    EXPECT_TRUE(holdsFor([&] { return inTray(w); }));

    tray.kill();  // now it waits in the task bar
    ASSERT_TRUE(waitUntil([&] { return inTaskBar(w); }));
    EXPECT_TRUE(secondStart().contains("its window was brought to the front"));
    ASSERT_TRUE(waitUntil([&] { return shown(w); }));
}

TEST_F(WindowManagerTest, OnAWaylandSessionItRunsOnXWayland) {
    // A Wayland session whose compositor is not there: only X11 can serve the window.
    program.unsetEnv("QT_QPA_PLATFORM");
    program.setEnv("XDG_SESSION_TYPE", "wayland");
    program.setEnv("WAYLAND_DISPLAY", "wayland-velkaro-test-none");
    ASSERT_TRUE(program.start());
    const Window w = mainWindow();
    ASSERT_TRUE(waitUntil([&] { return w != 0 && shown(w); })) << program.errors().toStdString();
    ASSERT_TRUE(program.stop());
}

// The window in this process, on the real tray: the tray menu's items and its default
// item follow what the window manager shows, through minimising by the title bar.
TEST_F(WindowManagerTest, TheTrayMenuFollowsTheScreen) {
    ASSERT_TRUE(tray.start(x));
    ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    MemoryMainWindowStore store;
    ui::CSystemTray systemTray(std::make_unique<ui::QtTrayBackend>());
    CMonitorDlg dlg(store, systemTray, false);
    dlg.open();
    const auto w = static_cast<Window>(dlg.winId());
    ASSERT_TRUE(waitUntil([&] { return shown(w); }));
    auto action = [&](int command) {
        for (QAction* a : dlg.trayMenu()->actions()) {
            if (a->data().toInt() == command) {
                return a;
            }
        }
        return static_cast<QAction*>(nullptr);
    };
    // Checked without the menu's aboutToShow: a tray drawn by the desktop may not send it.
    auto expectMenu = [&](int defaultCommand, const char* when) {
        const int other =
            defaultCommand == res::kCmdMinimize ? res::kCmdMaximize : res::kCmdMinimize;
        EXPECT_EQ(systemTray.menuDefaultItem(), defaultCommand) << when;
        EXPECT_TRUE(action(defaultCommand)->isEnabled()) << when;
        EXPECT_FALSE(action(other)->isEnabled()) << when;
        EXPECT_EQ(dlg.trayMenu()->defaultAction(), action(defaultCommand)) << when;
        EXPECT_TRUE(action(defaultCommand)->font().bold()) << when;
        EXPECT_FALSE(action(other)->font().bold()) << when;
    };
    expectMenu(res::kCmdMinimize, "shown");
    for (int round = 1; round <= 2; ++round) {
        x.requestMinimise(w);
        ASSERT_TRUE(waitUntil([&] { return inTray(w); })) << round;
        EXPECT_TRUE(holdsFor([&] { return inTray(w); })) << round;
        EXPECT_TRUE(dlg.iconized());
        expectMenu(res::kCmdMaximize, "in the tray");
        action(res::kCmdMaximize)->trigger();
        ASSERT_TRUE(waitUntil([&] { return shown(w); })) << round;
        EXPECT_TRUE(holdsFor([&] { return shown(w); })) << round;
        EXPECT_FALSE(dlg.iconized());
        expectMenu(res::kCmdMinimize, "shown again");
    }
    dlg.beginClose();
}

// An autostart at login may run before the display is up: it asks, finds none, and
// waits for it. The display is reached over TCP here, so that the test can see the
// program's first attempt (its own listener refuses it) before the server starts.
TEST_F(WindowManagerTest, AnAutostartUsesADisplayThatComesDuringItsWait) {
    // A display number no X server holds (other test runs may share the machine).
    const auto taken = [](int n) {
        return std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
               std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n));
    };
    QTcpServer notYet;
    int number = 500 + static_cast<int>(getpid() % 400);
    while (taken(number) ||
           !notYet.listen(QHostAddress::LocalHost, static_cast<quint16>(6000 + number))) {
        ++number;
    }
    program.setEnv("DISPLAY", QStringLiteral("127.0.0.1:%1").arg(number));
    ASSERT_TRUE(program.start({"/i"}));
    ASSERT_TRUE(waitUntil([&] { return notYet.hasPendingConnections(); }))
        << "the program did not ask for the display";
    delete notYet.nextPendingConnection();  // refused: no X server answers yet
    notYet.close();
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(number), "-listen", "tcp",
                                          "-nolisten", "unix", "-screen", "0", "800x600x24"});
    ASSERT_TRUE(server.waitForStarted(5000));
    const auto serving = [&] {
        return std::filesystem::exists(runtime.path() / CInstanceChecker::kSocketFile);
    };
    EXPECT_TRUE(waitUntil(serving, 30000))
        << program.errors().toStdString() << server.readAllStandardError().toStdString();
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(program.stop());
    server.terminate();
    server.waitForFinished(5000);
}

}  // namespace
}  // namespace velkaro
