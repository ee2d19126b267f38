#pragma once

#include <QPointer>
#include <QWidget>

#include "app/WeeklyUpdateCheck.h"
#include "platform/perf/HostRegistry.h"
#include "web/FeedbackForm.h"

namespace velkaro {

class AppSettings;
class CMonitorDlg;
class Clock;
class Prompt;
class RegistryStore;

// The maker's web services in the desktop program: the Help menu's "Check For Updates...",
// "Communicator..." and "Feedback...", and the weekly update check, which runs in the
// background after start-up and shows its dialog only when it found a newer version.
class DesktopWebServices {
public:
    struct Deps {
        CMonitorDlg& window;
        Prompt& prompt;
        const Clock& clock;
        RegistryStore& store;
        AppSettings& settings;
        perf::HostFacts localFacts;  // this machine, for the feedback form
    };

    explicit DesktopWebServices(Deps deps);

    // Enables the three commands and starts the weekly check if it is due.
    void start();
    // Ends a weekly check in progress at once and closes what it showed.
    void stop();

private:
    void showFoundUpdate(const UpdateCheckOutcome& found);
    QWidget* owner() const;

    Deps d_;
    SystemFacts facts_;
    WeeklyUpdateCheck weekly_;
    QPointer<QWidget> foundDialog_;
};

}  // namespace velkaro
