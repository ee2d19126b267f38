#pragma once

#include <QObject>
#include <memory>

#include "fleet/FleetHostSnapshot.h"
#include "ui/GuiThreadCall.h"

namespace velkaro {

class CFleetDlg;
class CMonitorDlg;
namespace fleet {
class FleetWatcher;
}

// The Fleet window as the program runs it. While it is open it follows the watcher: each
// host's steps as they come, the whole list when the list changed. A double-click on a
// host connects the main window to it, as typing the host and pressing Connect would,
// and brings the main window forward.
class FleetWindow final {
public:
    FleetWindow(fleet::FleetWatcher& watcher, CMonitorDlg& main);
    ~FleetWindow();  // stops following
    FleetWindow(const FleetWindow&) = delete;
    FleetWindow& operator=(const FleetWindow&) = delete;

    // "Fleet...": shows the window (or brings it to the front) and follows the fleet.
    void open();
    // Shows the whole list again, as the fleet holds it now.
    void refresh();
    // Fleet mode was stopped, started or started anew: what the last run's workers posted
    // and the window has not shown yet is dropped, so it never overwrites the new run's
    // rows; then the whole list again.
    void fleetSwitched();
    [[nodiscard]] CFleetDlg& dialog() const { return *dialog_; }

private:
    void follow();
    void stopFollowing();
    // On the GUI thread.
    void showStep(const fleet::FleetHostSnapshot& host);
    void connectMainWindow(const QString& host);

    fleet::FleetWatcher& watcher_;
    CMonitorDlg& main_;
    std::unique_ptr<CFleetDlg> dialog_;
    std::unique_ptr<ui::GuiThreadCall> calls_;  // the watcher's workers reach the window
    int subscription_ = -1;
};

// Gives the main window its "Fleet..." command.
void installFleetCommand(CMonitorDlg& window, FleetWindow& fleet);

}  // namespace velkaro
