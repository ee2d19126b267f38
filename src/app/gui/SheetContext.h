#pragma once

#include <functional>

#include "platform/desktop/Autostart.h"
#include "ui/SaveFileDialog.h"

namespace velkaro {

class AppSettings;
class EventLog;
class Prompt;
class RegistryStore;

// What the settings pages work with. Each page's factory (SettingsPages.cpp) hands its
// page the parts it needs, so the pages know nothing of this struct.
struct SheetContext {
    AppSettings& settings;
    RegistryStore& store;
    Prompt& prompt;
    EventLog& log;
    // The rule evaluator reads the rules and the global triggers again before its next pass.
    std::function<void()> reloadRules = [] {};
    // This program's autostart entry (the General page).
    desktop::Autostart autostart = desktop::Autostart::forThisProgram();
    // The save-file dialog of the pages' "Browse..." buttons.
    ui::SaveFileChooser chooseFile = ui::chooseSaveFile;
};

}  // namespace velkaro
