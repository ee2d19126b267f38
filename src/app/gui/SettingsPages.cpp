#include "app/gui/SettingsPages.h"

#include "notify/gui/CAudioDlg.h"
#include "notify/gui/CVisualDlg.h"

namespace velkaro {

const std::vector<PageRegistration>& settingsPages() {
    // Positions: Global Settings 1 General, 2 Statistics, 3 Triggers, 4 Log File,
    // 5 Report; Notification Settings 1 WWW, 2 Email, 3 Visual, 4 Audio. A sheet shows the
    // pages listed here in the order of their positions, whatever the order of the lines.
    static const std::vector<PageRegistration> pages = {
        // Global Settings

        // Notification Settings
        {SheetKind::Notification, 3,
         [](const SheetContext& c) { return new CVisualDlg(c.settings, c.store, c.prompt); }},
        {SheetKind::Notification, 4,
         [](const SheetContext& c) { return new CAudioDlg(c.settings, c.store); }},
    };
    return pages;
}

}  // namespace velkaro
