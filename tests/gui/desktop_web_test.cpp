// The web in the desktop program: the real program posting to the example status page and
// running its weekly check in the background, and the Help menu's services through
// VELKARO_SERVICES_HOST. A lighttpd stands in for both web servers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "app/gui/CInstanceChecker.h"
#include "app/gui/DesktopWebServices.h"
#include "base/AppSettings.h"
#include "gui/GuiTestSupport.h"
#include "monitor/gui/CMonitorDlg.h"
#include "platform/time/SystemClock.h"
#include "resources/ResourceIds.h"
#include "support/MemoryMainWindowStore.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "support/WebServer.h"
#include "ui/CHyperLink.h"
#include "ui/CSystemTray.h"
#include "ui/ControlId.h"
#include "web/MakerServices.h"
#include "web/gui/CCommunicatorDlg.h"
#include "web/gui/CFeedbackDlg.h"
#include "web/gui/CUpdateCheckDlg.h"

namespace velkaro {
namespace {

// The desktop program itself, on a settings folder of its own.
class DesktopProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApp();
        // The XDG rules want a runtime directory that its owner alone can enter, and Qt complains
        // about one with wider permissions.
        ASSERT_EQ(chmod(runtime.path().c_str(), 0700), 0);
    }
    void TearDown() override {
        // A test that failed before endProgram leaves the process running. It is killed and waited
        // for here, because the temporary folders it works in are removed right after TearDown.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }
    // Uses a store that lives for this one call, so the test holds none open while the program
    // works on the same folder. Call it before start(), so that the program finds the value when
    // it loads its settings.
    void setWord(std::string_view key, std::string_view name, std::uint32_t value) {
        RegistryStore store(config.path());
        RegistryKey k(store);
        k.create(RegistryRoot::CurrentUser, registry::productKey(key));
        k.writeDword(name, value);
    }
    void setText(std::string_view key, std::string_view name, std::string_view value) {
        RegistryStore store(config.path());
        RegistryKey k(store);
        k.create(RegistryRoot::CurrentUser, registry::productKey(key));
        k.writeString(name, value);
    }
    // Loads a fresh store and fresh settings on each call, so the value is what the program has
    // written to the folder and not a copy kept in this process. The tests take 0 to mean that no
    // check has finished.
    std::uint32_t storedLastUpdate() {
        RegistryStore store(config.path());
        AppSettings settings;
        settings.load(store);
        return settings.lastUpdate.load();
    }
    // The default host ends in .invalid, a top-level domain reserved never to resolve, so a test
    // that does not care about the services cannot reach a real server by accident.
    void start(const QString& servicesHost = QStringLiteral("velkaro-test.invalid")) {
        // Starts from the environment of the test run, so search paths survive, and overrides just
        // the variables that tie the program to this fixture.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELKARO_CONFIG_DIR", QString::fromStdString(config.path().string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
        env.insert("VELKARO_SERVICES_HOST", servicesHost);
        env.insert("LSAN_OPTIONS", QStringLiteral("suppressions=") + test::kLsanSuppressions);
        // Qt's offscreen platform needs no display, so the program can run on a machine without
        // one.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VELKARO_BINARY_DIR "/src/velkaro"), {});
        ASSERT_TRUE(program.waitForStarted(5000));
    }
    // The program gets the runtime folder as XDG_RUNTIME_DIR, so the appearance of the socket file
    // there shows from outside that its start has come that far.
    bool serving() const {
        return std::filesystem::exists(runtime.path() / CInstanceChecker::kSocketFile);
    }
    // Asked to end by its session, it ends at once whatever the network does.
    void endProgram() {
        // On Unix terminate() sends SIGTERM. A process that simply died of the signal would be
        // reported as CrashExit, so NormalExit with code 0 shows that the program handled the
        // request and left by its own way out.
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    test::TempDir config;
    test::TempDir runtime;
    test::TempDir scratch;
    QProcess program;
};

TEST_F(DesktopProgramTest, TheRunningProgramFillsTheExampleStatusPage) {
    const std::filesystem::path pages = scratch.path() / "pages";
    // The server runs the example script from the source tree, and the variable makes the script
    // write its pages into the scratch folder instead of a place on the machine.
    test::WebServer web(std::filesystem::path(VELKARO_SOURCE_DIR) / "docs/examples",
                        {{"VELKARO_STATUS_DIR", pages.string()}});
    ASSERT_TRUE(web.running());
    test::storeNoUpdateCheck(config.path());
    // One entry in an active host list makes the program watch localhost by itself, as nobody is
    // there to press Connect. The web settings below then give it the script to post to.
    setWord(registry::kHosts, "HostListActive", 1);
    setText(registry::kHostsList, "Host0", "localhost");
    setWord(registry::kWww, "Active", 1);
    setText(registry::kWww, "ScriptUrl", web.hostPort() + "/cgi-bin/status.py");
    start();
    // The page is named after the resolved address, so the entry "localhost" ends up in
    // 127.0.0.1.json, while the HOST field inside keeps the name as entered.
    ASSERT_TRUE(test::processUntil(
        [&] { return std::filesystem::exists(pages / "127.0.0.1.json"); }, 60000))
        << program.readAllStandardError().toStdString();
    const std::string stored = test::readFile(pages / "127.0.0.1.json");
    EXPECT_NE(stored.find("\"HOST\": \"localhost\""), std::string::npos) << stored;
    EXPECT_NE(stored.find("\"APPVERSION\": \"2.1\""), std::string::npos) << stored;
    endProgram();
}

TEST_F(DesktopProgramTest, TheWeeklyCheckNeitherDelaysStartNorExit) {
    test::WebServer maker;
    // The answer is held back for 30 seconds. The program gets 15 to come up and 10 to end,
    // together 25, so if either step waited for the answer, its own limit would run out first.
    maker.reply(MakerServices::kVersionPath, "http://x/\n$VERSION\n2.2\n", 200, 30.0);
    start(QString::fromStdString(maker.hostPort()));
    ASSERT_TRUE(maker.waitForRequests(1));
    const test::RecordedRequest asked = maker.requests().at(0);
    EXPECT_EQ(asked.uri, "/software/velkaro/index.txt");
    EXPECT_EQ(asked.headers.at("User-Agent"), "Velkaro");
    // The window is up while the server has not answered yet.
    ASSERT_TRUE(test::processUntil([&] { return serving(); }, 15000));
    endProgram();
    EXPECT_EQ(storedLastUpdate(), 0U);  // cut short: the next start checks again
}

TEST_F(DesktopProgramTest, AFinishedCheckStoresItsTime) {
    test::WebServer maker;
    // Version 2.1 is the one the program reports as APPVERSION in the status test, so this check
    // finishes without finding anything newer.
    maker.reply(MakerServices::kVersionPath, "http://x/\n$VERSION\n2.1\n");
    start(QString::fromStdString(maker.hostPort()));
    // Reads the settings folder while the program is still running, so the time must be stored
    // when the check ends and not just at exit.
    ASSERT_TRUE(test::processUntil([&] { return storedLastUpdate() != 0; }, 30000));
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // The stored time counts seconds since 1970. Both operands are signed 64-bit, so a stored time
    // one second ahead gives -1, which passes, and does not wrap to a huge number.
    EXPECT_LE(now - static_cast<std::int64_t>(storedLastUpdate()), 60);
    endProgram();
    // Counted after the program has ended, so a repeated check at any point of its run would show
    // up here.
    EXPECT_EQ(maker.requests().size(), 1U);
}

// The Help menu of a main window wired as the program wires it.
class HelpMenuTest : public ::testing::Test {
protected:
    HelpMenuTest() {
        // The variable has to be set before DesktopWebServices is built below, so that its
        // requests go to the local server. It belongs to the whole process, which is why the
        // destructor removes it again.
        setenv("VELKARO_SERVICES_HOST", server.hostPort().c_str(), 1);
        // With the weekly check off, the requests the server records come from the menu commands
        // alone. The test of the weekly check turns it on again before start().
        settings.general.checkUpdates = 0;
        auto backend = std::make_unique<test::FakeTrayBackend>();
        tray = std::make_unique<ui::CSystemTray>(std::move(backend));
        window = std::make_unique<CMonitorDlg>(windowStore, *tray, false);
        window->open();
        perf::HostFacts facts;
        facts.kernelRelease = "6.1.0-18-amd64";
        web = std::make_unique<DesktopWebServices>(
            DesktopWebServices::Deps{*window, prompt, clock, store, settings, facts});
    }
    ~HelpMenuTest() override {
        // The services refer to the window, so they are stopped while it is still whole.
        // Afterwards the members go in reverse order: web, then window, then tray.
        web->stop();
        window->beginClose();
        unsetenv("VELKARO_SERVICES_HOST");
    }

    // Runs the command, whose dialog is modal; `inspect` sees it once its request is done,
    // then it is closed.
    template <typename Dialog>
    void runCommand(int command, const std::function<void(Dialog&)>& inspect) {
        bool seen = false;
        QTimer poll;
        // The command below blocks in the dialog's own event loop, so the dialog can be reached
        // only from something that loop runs, here a timer firing every 20 ms.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The cast gives null while no modal dialog is open or when another kind is, and the
            // timer then just tries again at its next tick.
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog != nullptr && dialog->requestsDone()) {
                // The timer must stop before events are processed, or it could fire again inside
                // that call and inspect the dialog twice. Processing the events lets queued
                // results reach the labels before inspect reads them.
                poll.stop();
                QCoreApplication::processEvents();
                inspect(*dialog);
                seen = true;
                // Ends the modal loop, which lets runCommand return to the test.
                dialog->reject();
            }
        });
        poll.start(20);
        window->runCommand(command);
        EXPECT_TRUE(seen);
    }
    static QString statusOf(QWidget& dialog) {
        return ui::findControlAs<QLabel>(&dialog, res::kWebStatus)->text();
    }

    // Comes first because members are initialised in this order and Qt needs its application
    // object before any widget exists. The widgets themselves are built later, in the
    // constructor's body.
    QApplication& app = test::guiApp();
    test::WebServer server;
    test::TempDir dir;
    RegistryStore store{dir.path()};
    AppSettings settings;
    SystemClock clock;
    test::RecordingPrompt prompt;
    MemoryMainWindowStore windowStore;
    std::unique_ptr<ui::CSystemTray> tray;
    std::unique_ptr<CMonitorDlg> window;
    std::unique_ptr<DesktopWebServices> web;
};

TEST_F(HelpMenuTest, TheThreeServicesAreEnabledAndReachTheServer) {
    // The three commands stay disabled until start() connects the services to the window, so the
    // same list is checked before and after it.
    for (const int command : {res::kCmdCheckUpdates, res::kCmdCommunicator, res::kCmdFeedback}) {
        EXPECT_FALSE(window->commandEnabled(command)) << command;
    }
    web->start();
    for (const int command : {res::kCmdCheckUpdates, res::kCmdCommunicator, res::kCmdFeedback}) {
        EXPECT_TRUE(window->commandEnabled(command)) << command;
    }
    server.reply(MakerServices::kVersionPath, "http://x/\n$VERSION\n2.1\n");
    server.reply(MakerServices::kMessagePath, "N/A\n\nHello\n");
    runCommand<CUpdateCheckDlg>(res::kCmdCheckUpdates, [](CUpdateCheckDlg& d) {
        EXPECT_EQ(statusOf(d), "No update is available");
    });
    runCommand<CCommunicatorDlg>(res::kCmdCommunicator, [](CCommunicatorDlg& d) {
        EXPECT_EQ(statusOf(d), "Connection established");
    });
    runCommand<CFeedbackDlg>(res::kCmdFeedback, [](CFeedbackDlg& d) {
        EXPECT_EQ(statusOf(d), "Click on submit after you have filled out the form");
    });
    const auto requests = server.requests();
    // Three dialogs were opened but two requests are expected: the feedback dialog sends nothing
    // until its form is submitted.
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].uri, "/software/velkaro/index.txt");
    EXPECT_EQ(requests[1].uri, "/software/velkaro/communicator.txt");
    EXPECT_TRUE(prompt.shown().empty());
}

// The update dialogs open in the program, automatic ones among them.
std::vector<CUpdateCheckDlg*> openUpdateDialogs() {
    std::vector<CUpdateCheckDlg*> found;
    // Qt also lists hidden windows and windows of other kinds; the cast drops the latter and
    // isVisible the former. The pointers are borrowed, so they must not be used once a dialog may
    // have been closed.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<CUpdateCheckDlg*>(widget); dialog && dialog->isVisible()) {
            found.push_back(dialog);
        }
    }
    return found;
}

TEST_F(HelpMenuTest, TheWeeklyCheckSpeaksUpOnlyWhenItFoundAnUpdate) {
    settings.general.checkUpdates = 1;
    // The two answers for the same path are used up in order: the first check gets 2.1, which is
    // no update, and the second gets 2.2.
    server.reply(MakerServices::kVersionPath, "http://x/\n$VERSION\n2.1\n");
    server.reply(MakerServices::kVersionPath, "https://www.example.com/get\n$VERSION\n2.2\nNew\n");
    web->start();
    ASSERT_TRUE(test::processUntil([&] { return settings.lastUpdate.load() != 0; }, 15000));
    // Gives a dialog that might already be queued the chance to open, as otherwise its absence
    // would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(openUpdateDialogs().empty());
    web->stop();

    settings.lastUpdate = 0;  // a week later
    // A second set of services on the same window and settings stands for the next start of the
    // program. The first one has been stopped, so the two do not work side by side.
    DesktopWebServices again({*window, prompt, clock, store, settings, {}});
    again.start();
    ASSERT_TRUE(test::processUntil([&] { return !openUpdateDialogs().empty(); }, 15000));
    CUpdateCheckDlg* shown = openUpdateDialogs().front();
    EXPECT_TRUE(shown->automatic());
    EXPECT_EQ(ui::findControlAs<ui::CHyperLink>(shown, res::kWebLink)->text(),
              "Version 2.2 is available");
    EXPECT_EQ(server.requests().size(), 2U);
    // Stopping also closes the dialog the check opened, as the next line expects, so the pointer
    // in shown must not be used after this.
    again.stop();
    EXPECT_TRUE(openUpdateDialogs().empty());
}

}  // namespace
}  // namespace velkaro
