// The main window with the real engine watching this machine, as the program builds them:
// the operator types a host and presses Connect, and the window fills with values.
// With VELKARO_SCREENSHOT=<file.png> the connected window is also saved as a picture.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <cstdlib>

#include "app/gui/EngineWiring.h"
#include "base/AppSettings.h"
#include "gui/GuiTestSupport.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorState.h"
#include "monitor/gui/CMonitorDlg.h"
#include "monitor/gui/RegistryMainWindowStore.h"
#include "platform/perf/MachineSources.h"
#include "platform/registry/RegistryStore.h"
#include "platform/time/SystemClock.h"
#include "records/EventLog.h"
#include "resources/ResourceIds.h"
#include "support/FakeResolver.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "ui/CSystemTray.h"
#include "ui/ControlId.h"
#include "ui/QtTrayBackend.h"

namespace velkaro {
namespace {

// Runs the main window against a real MonitorEngine fed by this machine's own sources, while name
// resolution, prompts and, where no tray is available, the tray are test doubles. SetUp builds the
// tray, the window and the engine in that order, because each takes references to the ones before
// it, then wires window and engine together and opens the window. A test drives the window through
// controls found by number and polls with processUntil, since the results come some time after the
// click. TearDown takes window and engine apart before the fixture members they use are destroyed.
class DesktopEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApp();
        settings.load(store);
        resolver.add("localhost", "127.0.0.1");
        std::unique_ptr<ui::TrayBackend> backend;
        // A machine without a system tray gets the fake backend, so the same tests run there too.
        if (ui::QtTrayBackend().isAvailable()) {
            backend = std::make_unique<ui::QtTrayBackend>();
        } else {
            auto fake = std::make_unique<test::FakeTrayBackend>();
            fakeTray = fake.get();
            backend = std::move(fake);
        }
        tray = std::make_unique<ui::CSystemTray>(std::move(backend));
        window = std::make_unique<CMonitorDlg>(windowStore, *tray, false);
        engine = std::make_unique<MonitorEngine>(
            MonitorEngine::Deps{sources.router, resolver, clock, log, prompt, *tray, settings,
                                store, &sources.router, state, *window});
        connectWindowToEngine(*window, *engine);
        window->open();
    }
    void TearDown() override {
        // The engine holds a reference to the window, which is destroyed first, so the window has
        // to begin closing and the engine has to be stopped before either reset.
        window->beginClose();
        engine->stop();
        window.reset();
        engine.reset();
    }
    QLabel* label(int id) const { return ui::findControlAs<QLabel>(window.get(), id); }
    QComboBox* box(int id) const { return ui::findControlAs<QComboBox>(window.get(), id); }
    // Sets the text of the box instead of choosing an entry, so the host need not be in the
    // history yet. The mouse click then takes the button's normal path.
    void connectTo(const QString& host) const {
        box(res::kHostBox)->setEditText(host);
        QTest::mouseClick(ui::findControl(window.get(), res::kConnect), Qt::LeftButton);
    }

    test::TempDir config;
    // Declaration order matters from here: store needs the folder of config, sources and log need
    // clock, log also needs prompt, and windowStore needs store and settings. Destruction runs the
    // other way round.
    RegistryStore store{config.path()};
    AppSettings settings;
    SystemClock clock;
    test::RecordingPrompt prompt;
    perf::MachineSources sources{clock};
    net::FakeResolver resolver;
    EventLog log{clock, &prompt};
    MonitorState state;
    test::FakeTrayBackend* fakeTray = nullptr;
    std::unique_ptr<ui::CSystemTray> tray;
    RegistryMainWindowStore windowStore{store, settings};
    std::unique_ptr<CMonitorDlg> window;
    std::unique_ptr<MonitorEngine> engine;
};

TEST_F(DesktopEngineTest, ConnectingToLocalhostFillsTheWindow) {
    connectTo("localhost");
    // The status carries the resolved address and not the typed name, so this also shows that the
    // resolver's answer was used. On a timeout the text reached so far is printed.
    ASSERT_TRUE(test::processUntil(
        [&] { return label(res::kStatus)->text() == "Connected to 127.0.0.1..."; }, 20000))
        << label(res::kStatus)->text().toStdString();
    // Wait for a few samples, so rates cover whole intervals.
    QString firstUptime;
    ASSERT_TRUE(test::processUntil([&] {
        firstUptime = label(res::kUptime)->text();
        return !firstUptime.isEmpty();
    }));
    // A changed uptime text shows that a later sample has reached the window; a rate such as the
    // disk reads needs two samples to be measured between.
    ASSERT_TRUE(
        test::processUntil([&] { return label(res::kUptime)->text() != firstUptime; }, 10000));

    for (int id : {res::kCpuLoad, res::kProcesses, res::kThreads, res::kMemUsed, res::kDiskRead,
                   res::kBootTime, res::kWindowsInfo}) {
        EXPECT_FALSE(label(id)->text().isEmpty()) << id;
        EXPECT_TRUE(label(id)->isEnabled()) << id;
    }
    EXPECT_GT(label(res::kProcesses)->text().toInt(), 0);
    EXPECT_TRUE(label(res::kUptime)->text().contains("minute"));
    EXPECT_FALSE(label(res::kTop10NameIds[0])->text().isEmpty());
    EXPECT_TRUE(box(res::kTop10Box)->isEnabled());
    EXPECT_EQ(box(res::kTop10Box)->currentText(), "CPU (%)");
    // findText returns the position or -1, so this accepts "All" at any place in the box.
    EXPECT_GE(box(res::kProcessorBox)->findText("All"), 0);
    EXPECT_EQ(box(res::kHostBox)->currentText(), "localhost");
    EXPECT_EQ(tray->tooltipText(), label(res::kUptime)->text());
    EXPECT_TRUE(prompt.shown().empty());
    // The connected host went into the history in the store.
    EXPECT_EQ(windowStore.readHistory(), std::vector<std::string>{"localhost"});

    EXPECT_TRUE(test::saveScreenshotIfAsked(*window, "VELKARO_SCREENSHOT"));
}

TEST_F(DesktopEngineTest, AHostThatCannotBeResolvedLeavesTheWindowNotConnected) {
    connectTo("nowhere");
    ASSERT_TRUE(test::processUntil([&] { return !prompt.shown().empty(); }, 10000));
    EXPECT_EQ(prompt.shown()[0], "Could not resolve nowhere");
    // The prompt may appear before the attempt has been wound up, so the test waits for Connect to
    // be enabled again before it reads the labels.
    ASSERT_TRUE(test::processUntil(
        [&] { return ui::findControl(window.get(), res::kConnect)->isEnabled(); }));
    EXPECT_EQ(label(res::kStatus)->text(), "Not connected...");
    EXPECT_TRUE(label(res::kCpuLoad)->text().isEmpty());
    // A host that failed to resolve must stay out of the stored history, unlike the connected one
    // in the test above.
    EXPECT_EQ(windowStore.readHistory(), std::vector<std::string>{});
}

}  // namespace
}  // namespace velkaro
