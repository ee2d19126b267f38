/*
 * Runs the Host List and Rules dialogs modally when the main window's commands ask for them. The
 * host list path samples the switches and the stored entries first, compares them once the dialog
 * is done, and reports through the context's callbacks. The rules path compares nothing and hands
 * reloadRules to the dialog instead.
 */
#include "app/gui/ListDialogs.h"

#include "app/gui/SettingsSheets.h"
#include "base/AppSettings.h"
#include "hosts/HostListStore.h"
#include "hosts/gui/CHostListDlg.h"
#include "monitor/gui/CMonitorDlg.h"
#include "resources/ResourceIds.h"
#include "rules/gui/CRulesDlg.h"

namespace velkaro {

void runHostList(const ListDialogContext& context, QWidget* owner) {
    const bool before = context.settings.hosts.hostListActive.load() == 1;
    StoredHostList stored{.fleetBefore = context.settings.hosts.fleetActive.load() == 1};
    // Must be read before exec(), since the dialog may store a new list and leave nothing to
    // compare with.
    const std::vector<HostEntry> entriesBefore = HostListStore(context.store).readEntries();
    bool accepted = false;
    {
        CHostListDlg dialog({context.settings,
                             context.store,
                             context.prompt,
                             {context.lookup, context.store, context.prompt, context.lookups}},
                            visibleOrNone(owner));
        accepted = dialog.exec() == QDialog::Accepted;
        // Needs the dialog's copy, so it is worked out before the dialog is destroyed; Cancel
        // leaves it false.
        stored.entriesChanged = accepted && dialog.copy().entries != entriesBefore;
    }
    // Also called after Cancel and with two equal values, so the receiver has to compare them.
    context.hostListChanged(before, context.settings.hosts.hostListActive.load() == 1);
    if (accepted) {
        stored.fleetAfter = context.settings.hosts.fleetActive.load() == 1;
        context.hostListStored(stored);
    }
}

void runRules(const ListDialogContext& context, QWidget* owner) {
    CRulesDlg dialog({context.settings, context.store, context.prompt, context.reloadRules},
                     visibleOrNone(owner));
    dialog.exec();
}

void installListCommands(CMonitorDlg& window, const ListDialogContext& context) {
    CMonitorDlg* w = &window;
    // The copied context still refers to the same settings, store and prompt, which must outlive
    // the handler.
    window.setCommandHandler(res::kCmdHostList, [context, w] { runHostList(context, w); });
    window.setCommandHandler(res::kCmdRules, [context, w] { runRules(context, w); });
}

}  // namespace velkaro
