#pragma once

#include <QStringList>
#include <memory>

namespace velkaro {

struct StartWaits;

// The application object: checks the platform, loads the settings, writes "Log started",
// makes sure one instance serves the user, runs the main window until Exit (or the close
// button with XButtonQuit), then writes "Log ended". Wires the stores, the engine and
// the window together; nothing here is global.
class CMonitorApp {
public:
    CMonitorApp();
    ~CMonitorApp();
    CMonitorApp(const CMonitorApp&) = delete;
    CMonitorApp& operator=(const CMonitorApp&) = delete;

    // Runs the program; the result is the process's exit code (-1 after a failed check).
    // A run that reached its window ends the process itself, with status 0, once "Log
    // ended" is written and the window's placement saved.
    int run(const QStringList& arguments, const StartWaits& waits);

    // "/i" (case ignored) as the first argument: started by the autostart entry.
    static bool startIconizedFrom(const QStringList& arguments);

private:
    struct Parts;
    // The steps of run(), in their order.
    void setUpApplication();
    void loadSettings(bool startIconized);
    void startEventLog();
    void buildWindow(bool startIconized, const StartWaits& waits);
    // true when a first instance already serves the user (it was asked to come forward).
    bool anotherInstanceServes();
    void startEngine();
    void runWindowUntilExit();
    // Exit, the close button with XButtonQuit, or a signal of the session.
    void endRun();
    void shutDown();

    std::unique_ptr<Parts> parts_;
};

}  // namespace velkaro
