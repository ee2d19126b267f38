#include "app/gui/FleetWindow.h"

#include "fleet/FleetWatcher.h"
#include "fleet/gui/CFleetDlg.h"
#include "monitor/gui/CMonitorDlg.h"
#include "resources/ResourceIds.h"

namespace velkaro {

FleetWindow::FleetWindow(fleet::FleetWatcher& watcher, CMonitorDlg& main)
    : watcher_(watcher), main_(main), dialog_(std::make_unique<CFleetDlg>()) {
    QObject::connect(dialog_.get(), &CFleetDlg::connectRequested, dialog_.get(),
                     [this](const QString& host) { connectMainWindow(host); });
    QObject::connect(dialog_.get(), &CFleetDlg::closed, dialog_.get(), [this] { stopFollowing(); });
}

FleetWindow::~FleetWindow() {
    stopFollowing();
}

void FleetWindow::open() {
    follow();
    refresh();
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void FleetWindow::refresh() {
    dialog_->showRows(watcher_.hosts(), watcher_.running());
}

void FleetWindow::fleetSwitched() {
    if (subscription_ >= 0) {
        stopFollowing();
        follow();
    }
    refresh();
}

void FleetWindow::follow() {
    if (subscription_ >= 0) {
        return;
    }
    calls_ = std::make_unique<ui::GuiThreadCall>(dialog_.get());
    ui::GuiThreadCall* calls = calls_.get();
    // On a worker of the fleet: a copy goes to the GUI thread, nothing waits.
    subscription_ = watcher_.subscribe([this, calls](const fleet::FleetHostSnapshot& host) {
        calls->post([this, host] { showStep(host); });
    });
}

void FleetWindow::stopFollowing() {
    if (subscription_ < 0) {
        return;
    }
    // Returns once no call of the subscriber runs; then what it posted is dropped.
    watcher_.unsubscribe(subscription_);
    subscription_ = -1;
    calls_->close();
}

void FleetWindow::showStep(const fleet::FleetHostSnapshot& host) {
    if (!dialog_->showHost(host)) {
        refresh();  // a host of a list the window does not show yet
    }
}

void FleetWindow::connectMainWindow(const QString& host) {
    if (!main_.connectTo(host)) {
        return;
    }
    if (!main_.bringToFront()) {
        main_.runCommand(res::kCmdMaximize);  // out of the tray
    }
}

void installFleetCommand(CMonitorDlg& window, FleetWindow& fleet) {
    FleetWindow* f = &fleet;
    window.setCommandHandler(res::kCmdFleet, [f] { f->open(); });
}

}  // namespace velkaro
