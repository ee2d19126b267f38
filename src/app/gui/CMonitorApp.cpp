/*
 * Runs the desktop program from start-up to process exit, with its long-lived objects gathered in
 * Parts. The run method checks the platform, loads settings, opens the log and builds the window
 * before it asks whether another instance serves the user. Only then do the engine and the
 * watchman start, followed by the web services and the event loop. Exit and SIGTERM both go
 * through endRun, which releases waiting threads and ends the loop, after which shutDown stops the
 * workers and ends the process.
 */
#include "app/gui/CMonitorApp.h"

#include <unistd.h>

#include <QApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <optional>

#include "app/ReportChecks.h"
#include "app/StartupSettings.h"
#include "app/Watchman.h"
#include "app/gui/CInstanceChecker.h"
#include "app/gui/DesktopNotices.h"
#include "app/gui/DesktopWebServices.h"
#include "app/gui/EngineWiring.h"
#include "app/gui/FleetModeSwitch.h"
#include "app/gui/FleetWindow.h"
#include "app/gui/ListDialogs.h"
#include "app/gui/PlatformCheck.h"
#include "app/gui/QuitOnSignal.h"
#include "app/gui/SettingsSheets.h"
#include "app/gui/StartWaits.h"
#include "base/AppSettings.h"
#include "base/WorkerSet.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorState.h"
#include "monitor/gui/CHistoryDlg.h"
#include "monitor/gui/CMonitorDlg.h"
#include "monitor/gui/RegistryMainWindowStore.h"
#include "platform/net/Resolver.h"
#include "platform/perf/MachineSources.h"
#include "platform/registry/RegistryStore.h"
#include "platform/time/SystemClock.h"
#include "records/EventLog.h"
#include "records/ReportWriter.h"
#include "records/gui/CViewLogDlg.h"
#include "resources/Icons.h"
#include "resources/ResourceIds.h"
#include "ui/CAboutDlg.h"
#include "ui/CSystemTray.h"
#include "ui/DialogSwitches.h"
#include "ui/GuiPrompt.h"
#include "ui/GuiThreadCall.h"
#include "ui/QtTrayBackend.h"

namespace velkaro {

// Members are destroyed in reverse order, so an object must be declared after those it refers to:
// the clock comes before the sources, and the tray and the window store before the window. This
// order matters for starts that end early, since a full run ends the process in shutDown without
// destroying Parts.
struct CMonitorApp::Parts {
    SystemClock clock;
    ui::GuiPrompt prompt;
    perf::MachineSources sources{clock};
    net::SystemResolver resolver;
    std::unique_ptr<RegistryStore> store;
    AppSettings settings;
    std::unique_ptr<EventLog> log;
    MonitorState state;
    std::unique_ptr<CInstanceChecker> checker;
    std::unique_ptr<ui::CSystemTray> tray;
    std::unique_ptr<RegistryMainWindowStore> windowStore;
    std::unique_ptr<CMonitorDlg> window;
    std::unique_ptr<MonitorEngine> engine;
    std::unique_ptr<ReportWriter> report;
    std::unique_ptr<ui::GuiThreadCall> reportCalls;  // the report check on the window's thread
    std::unique_ptr<DesktopNotices> notices;
    std::unique_ptr<Watchman> watchman;
    std::unique_ptr<FleetWindow> fleetWindow;  // follows the watchman's fleet; gone first
    std::unique_ptr<DesktopWebServices> web;
    std::unique_ptr<QuitOnSignal> quitOnSignal;
    std::unique_ptr<CHistoryDlg> history;  // made when first asked for, then kept
    // The Add Host look-ups; gone before the sources they use.
    WorkerSet lookups;
};

CMonitorApp::CMonitorApp() : parts_(std::make_unique<Parts>()) {}
CMonitorApp::~CMonitorApp() = default;

// The first argument is the program's own name, so the switch counts only in second place. Both /i
// and /I match.
bool CMonitorApp::startIconizedFrom(const QStringList& arguments) {
    return arguments.size() > 1 &&
           arguments.at(1).compare(QStringLiteral("/i"), Qt::CaseInsensitive) == 0;
}

int CMonitorApp::run(const QStringList& arguments, const StartWaits& waits) {
    setUpApplication();
    const bool startIconized = startIconizedFrom(arguments);
    Parts& p = *parts_;
    if (checkPlatform(p.sources.procfs, p.sources.procfs, p.prompt, p.clock, startIconized) != 0) {
        return -1;
    }
    loadSettings(startIconized);
    startEventLog();
    buildWindow(startIconized, waits);
    // From here on the session's SIGTERM ends the program as Exit does, even while it
    // is still starting.
    p.quitOnSignal = std::make_unique<QuitOnSignal>([this] { endRun(); });
    if (anotherInstanceServes()) {
        // The window goes before the settings and stores it was built on, and endRun then finds it
        // null.
        p.window.reset();
        return 0;  // no "Log ended": this start never ran
    }
    startEngine();
    runWindowUntilExit();
    // This call does not come back: shutDown ends the process with status 0.
    shutDown();
    return 0;
}

void CMonitorApp::setUpApplication() {
    // The main window may be hidden in the tray, and closing a dialog must not end the program
    // then.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Velkaro"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velkaro"));
    QApplication::setWindowIcon(res::loadIcon(res::kMainIcon));
    // A peer that closes its socket must not end the program (mail, web posts).
    std::signal(SIGPIPE, SIG_IGN);
}

void CMonitorApp::loadSettings(bool startIconized) {
    Parts& p = *parts_;
    p.store = std::make_unique<RegistryStore>(RegistryStore::defaultFolder());
    p.settings.startIconized = startIconized ? 1 : 0;
    p.settings.load(*p.store);
    markVersion(*p.store);
    // These switches are set from the loaded settings before buildWindow makes the first window.
    ui::DialogSwitches::setToolTipsActive(p.settings.general.toolTipActive.load() != 0);
    ui::DialogSwitches::setWindowFxActive(p.settings.general.windowFxActive.load() != 0);
}

void CMonitorApp::startEventLog() {
    Parts& p = *parts_;
    p.log = std::make_unique<EventLog>(p.clock, &p.prompt);
    // The log is configured before its first entry, so that "Log started" already follows the
    // user's log settings.
    p.log->configure({p.settings.logFile.logActive.load(), p.settings.logFile.logDetails.load(),
                      p.settings.logFile.logFilename.get()});
    p.log->write(EventCategory::Information, "Log started");
}

void CMonitorApp::buildWindow(bool startIconized, const StartWaits& waits) {
    Parts& p = *parts_;
    // The tray and the window store are made first because the window takes references to both.
    p.tray = std::make_unique<ui::CSystemTray>(std::make_unique<ui::QtTrayBackend>());
    p.windowStore = std::make_unique<RegistryMainWindowStore>(*p.store, p.settings);
    p.window = std::make_unique<CMonitorDlg>(*p.windowStore, *p.tray, startIconized);
    p.window->setTrayWaitSeconds(static_cast<int>(waits.tray.count()));
    // The prompt already served the platform check, when there was no window to own its messages.
    p.prompt.setOwner(p.window.get());
}

bool CMonitorApp::anotherInstanceServes() {
    Parts& p = *parts_;
    const auto folder = InstanceLock::defaultFolder();
    // With no usable folder there is no instance check, and the program runs without a lock or
    // socket.
    if (!folder) {
        return false;
    }
    p.checker = std::make_unique<CInstanceChecker>(*folder);
    // When several instances are allowed, the wait and the check are skipped, but this start still
    // tries to publish below. A later start that allows only one can then find it.
    if (p.settings.general.multInstanceActive.load() == 0) {
        p.checker->lockStartup();
        if (p.checker->previousInstanceRunning()) {
            // Whatever the answer, this start ends: a held lock proves that another instance
            // lives, even if it did not reply. The answer only chooses the message.
            const auto answer = p.checker->activatePreviousInstance();
            QTextStream err(stderr);
            err << (answer == CInstanceChecker::Activation::Shown
                        ? "velkaro: already running; its window was brought to the front\n"
                        : "velkaro: already running\n");
            return true;
        }
    }
    // The result is not needed: where several instances are allowed, another may hold the lock and
    // this one runs all the same. The callback looks at p.window on each request, because shutDown
    // resets it.
    p.checker->publishFirstInstance([&p] { return p.window && p.window->bringToFront(); });
    return false;
}

// The engine comes first because the report check, the watchman and the commands refer to it. The
// lambdas capture Parts by reference and look up their targets when called, so Parts must stay in
// place while they can run.
void CMonitorApp::startEngine() {
    Parts& p = *parts_;
    p.engine = std::make_unique<MonitorEngine>(
        MonitorEngine::Deps{p.sources.router, p.resolver, p.clock, *p.log, p.prompt, *p.tray,
                            p.settings, *p.store, &p.sources.router, p.state, *p.window});
    connectWindowToEngine(*p.window, *p.engine);
    p.report = std::make_unique<ReportWriter>(p.settings, p.clock, &p.prompt);
    p.reportCalls = std::make_unique<ui::GuiThreadCall>(p.window.get());
    // The monitoring thread waits here for the window's thread, so endRun must close reportCalls
    // before the engine is stopped.
    runReportChecks(*p.engine, p.state, *p.report, [&p](const std::function<void()>& check) {
        return p.reportCalls->callAndWait(check);
    });
    p.notices = std::make_unique<DesktopNotices>(p.clock, *p.tray, p.state, p.settings);
    // The router is passed twice: as the source of a firing's heaviest processes, and as the
    // router for the fleet. The empty braces between leave culpritsKnown unset.
    p.watchman = std::make_unique<Watchman>(Watchman::Deps{p.clock,
                                                           *p.store,
                                                           p.settings,
                                                           p.resolver,
                                                           p.state,
                                                           *p.log,
                                                           *p.engine,
                                                           *p.window,
                                                           p.notices->visual(),
                                                           p.notices->audio(),
                                                           &p.sources.router,
                                                           {},
                                                           p.tray.get(),
                                                           &p.sources.router});
    p.watchman->start(true);
    // The fleet window refers to the watchman's fleet, so it is made after the watchman and
    // dropped before it stops.
    p.fleetWindow = std::make_unique<FleetWindow>(p.watchman->fleet(), *p.window);
    installFleetCommand(*p.window, *p.fleetWindow);
    installSettingsCommands(*p.window,
                            SheetContext{.settings = p.settings,
                                         .store = *p.store,
                                         .prompt = p.prompt,
                                         .log = *p.log,
                                         .reloadRules = [&p] { p.watchman->requestRulesReload(); }},
                            p.state);
    installListCommands(
        *p.window, ListDialogContext{.settings = p.settings,
                                     .store = *p.store,
                                     .prompt = p.prompt,
                                     .lookup = {p.resolver, p.sources.router, &p.sources.router},
                                     .lookups = p.lookups,
                                     .hostListChanged =
                                         [&p](bool before, bool after) {
                                             p.engine->hostListChanged(before, after);
                                         },
                                     .hostListStored =
                                         [&p](const StoredHostList& stored) {
                                             // The fleet window is told only when applyFleetSwitch
                                             // returns true, and after the start or stop has been
                                             // carried out.
                                             if (applyFleetSwitch(
                                                     stored, [&p] { p.watchman->startFleet(); },
                                                     [&p] { p.watchman->stopFleet(); })) {
                                                 p.fleetWindow->fleetSwitched();
                                             }
                                         },
                                     .reloadRules = [&p] { p.watchman->requestRulesReload(); }});
}

// Closes whatever another thread may be waiting on, and only then asks the event loop to quit. The
// null checks are needed because SIGTERM can arrive during start-up, before the notices and the
// report calls exist, or after the window has been reset.
void CMonitorApp::endRun() {
    Parts& p = *parts_;
    if (p.notices) {
        p.notices->close();
    }
    if (p.window) {
        p.window->beginClose();
    }
    p.prompt.close();
    if (p.reportCalls) {
        p.reportCalls->close();
    }
    QApplication::quit();
}

void CMonitorApp::runWindowUntilExit() {
    Parts& p = *parts_;
    QObject::connect(p.window.get(), &CMonitorDlg::exitRequested, p.window.get(),
                     [this] { endRun(); });
    p.window->setCommandHandler(res::kCmdAbout, [&p] {
        // A window hidden in the tray is not used as parent, so the dialog then stands on its own.
        ui::CAboutDlg about(p.window->isVisible() ? p.window.get() : nullptr);
        about.exec();
    });
    p.window->setCommandHandler(res::kCmdHistory, [&p] {
        // Closing the history window does not delete this object, so a later command shows the
        // same one again.
        if (!p.history) {
            p.history = std::make_unique<CHistoryDlg>(p.engine->history(), nullptr);
        }
        p.history->show();
        p.history->raise();
        p.history->activateWindow();
    });
    p.window->setCommandHandler(res::kCmdViewLog, [&p] {
        openViewLog(p.settings, p.prompt, p.window->isVisible() ? p.window.get() : nullptr);
    });
    p.web = std::make_unique<DesktopWebServices>(DesktopWebServices::Deps{
        *p.window, p.prompt, p.clock, *p.store, p.settings, p.sources.procfs.hostFacts()});
    p.web->start();
    // The window opens after its commands have handlers, so none can be chosen too early.
    p.window->open();
    // Blocks until endRun calls quit.
    QApplication::exec();
}

// Stops the producers of work before the things they use, writes the last log entry, and ends the
// process without returning to run.
void CMonitorApp::shutDown() {
    Parts& p = *parts_;
    // From here a signal must not call endRun on parts that are being taken down.
    p.quitOnSignal.reset();
    // The window already refuses blocking calls, so no worker waits on it now.
    if (p.web) {
        p.web->stop();
    }
    p.fleetWindow.reset();  // no longer follows the fleet
    // The watchman goes before the engine, because its workers use the engine's history and post
    // messages to it.
    p.watchman->stop();
    p.engine->stop();
    // Written after the workers have stopped, so that their last entries come before it.
    p.log->write(EventCategory::Information, "Log ended");
    // The reset must be explicit, as _exit runs no destructors and the placement would be lost. It
    // does not flush stdio buffers either, hence the fflush before it.
    p.window.reset();  // saves the window's placement
    // Everything is written. A call still running on another thread (a look-up left to
    // finish by itself) must not meet the destructors of static objects, libpcp's or
    // Qt's: the process ends here.
    std::fflush(nullptr);
    ::_exit(0);
}

}  // namespace velkaro
