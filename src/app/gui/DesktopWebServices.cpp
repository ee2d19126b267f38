/*
 * Binds three menu commands to modal dialogs and runs the weekly check, whose result reaches
 * showFoundUpdate through the window's post.
 */
#include "app/gui/DesktopWebServices.h"

#include "monitor/gui/CMonitorDlg.h"
#include "resources/ResourceIds.h"
#include "web/ServicesHost.h"
#include "web/SystemFacts.h"
#include "web/gui/CCommunicatorDlg.h"
#include "web/gui/CFeedbackDlg.h"
#include "web/gui/CUpdateCheckDlg.h"

namespace velkaro {

DesktopWebServices::DesktopWebServices(Deps deps)
    : d_(std::move(deps)),
      facts_(systemFactsFrom(d_.localFacts, environmentLocale())),
      weekly_({d_.clock, d_.store, d_.settings, MakerServices(servicesHost())}) {}

QWidget* DesktopWebServices::owner() const {
    // While the window is hidden, the dialogs open without a parent.
    return d_.window.isVisible() ? &d_.window : nullptr;
}

void DesktopWebServices::start() {
    d_.window.setCommandHandler(res::kCmdCheckUpdates, [this] {
        CUpdateCheckDlg dialog(owner(), MakerServices(servicesHost()), d_.prompt);
        dialog.exec();
    });
    d_.window.setCommandHandler(res::kCmdCommunicator, [this] {
        CCommunicatorDlg dialog(owner(), MakerServices(servicesHost()), d_.prompt);
        dialog.exec();
    });
    d_.window.setCommandHandler(res::kCmdFeedback, [this] {
        CFeedbackDlg dialog(owner(), MakerServices(servicesHost()), facts_, d_.prompt);
        dialog.exec();
    });
    weekly_.start([this](const UpdateCheckOutcome& found) {
        // Captures found by value, since the posted call can run after the callback has returned.
        d_.window.post([this, found] { showFoundUpdate(found); });
    });
}

void DesktopWebServices::stop() {
    weekly_.stop();
    // The QPointer turns null when the dialog has deleted itself on closing, so this never deletes
    // it twice.
    delete foundDialog_;
}

void DesktopWebServices::showFoundUpdate(const UpdateCheckOutcome& found) {
    auto* dialog = new CUpdateCheckDlg(owner(), found, d_.prompt);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    foundDialog_ = dialog;
    // open() returns at once, unlike exec(), so the dialog lives on the heap and deletes itself
    // when closed.
    dialog->open();
}

}  // namespace velkaro
