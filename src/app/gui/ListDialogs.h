#pragma once

#include <functional>

#include "hosts/HostLookup.h"

class QWidget;

namespace velkaro {

class AppSettings;
class CMonitorDlg;
class Prompt;
class RegistryStore;
class WorkerSet;

// What an OK in the Host List dialog changed, for fleet mode.
struct StoredHostList {
    bool fleetBefore = false;
    bool fleetAfter = false;
    bool entriesChanged = false;
};

// What the Host List and Rules dialogs work with.
struct ListDialogContext {
    AppSettings& settings;
    RegistryStore& store;
    Prompt& prompt;
    HostLookupDeps lookup;  // the sources the main window connects through
    WorkerSet& lookups;     // the Add Host look-ups; lives as long as the program
    // The main window's reaction to HostListActive changed by the dialog.
    std::function<void(bool before, bool after)> hostListChanged = [](bool, bool) {};
    // The dialog stored the list (OK): fleet mode learns what changed.
    std::function<void(const StoredHostList&)> hostListStored = [](const StoredHostList&) {};
    // The rule evaluator reads the rules again before its next pass.
    std::function<void()> reloadRules = [] {};
};

// "Host List...": runs the dialog modally; afterwards the window learns whether the host
// list was switched on or off, and on OK fleet mode learns of the stored list.
void runHostList(const ListDialogContext& context, QWidget* owner);
// "Rules...": runs the dialog modally.
void runRules(const ListDialogContext& context, QWidget* owner);

// Gives the main window its "Host List..." and "Rules..." commands.
void installListCommands(CMonitorDlg& window, const ListDialogContext& context);

}  // namespace velkaro
