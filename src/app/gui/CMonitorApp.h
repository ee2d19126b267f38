#pragma once

#include <QStringList>
#include <memory>

namespace velkaro {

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
    int run(const QStringList& arguments);

    // "/i" (case ignored) as the first argument: started by the autostart entry.
    static bool startIconizedFrom(const QStringList& arguments);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace velkaro
