#include "app/gui/SettingsPages.h"

#include "app/gui/CSettingsThree.h"
#include "monitor/gui/CSettingsTwo.h"
#include "notify/gui/CAudioDlg.h"
#include "notify/gui/CVisualDlg.h"
#include "records/gui/CSettingsFive.h"
#include "records/gui/CSettingsFour.h"
#include "rules/gui/CSettingsOne.h"
#include "web/gui/CWebsiteUpdateDlg.h"

namespace velkaro {

namespace {

RecordPageDeps recordDeps(const SheetContext& c) {
    return {c.settings, c.store, c.prompt, c.log, c.chooseFile};
}

}  // namespace

const std::vector<PageRegistration>& settingsPages() {
    // Positions: Global Settings 1 General, 2 Statistics, 3 Triggers, 4 Log File,
    // 5 Report; Notification Settings 1 WWW, 2 Email, 3 Visual, 4 Audio. A sheet shows the
    // pages listed here in the order of their positions, whatever the order of the lines.
    static const std::vector<PageRegistration> pages = {
        // Global Settings
        {SheetKind::Global, 1,
         [](const SheetContext& c) {
             return new CSettingsThree({c.settings, c.store, c.autostart});
         }},
        {SheetKind::Global, 2,
         [](const SheetContext& c) {
             return new CSettingsTwo({c.settings, c.store, c.prompt});
         }},
        {SheetKind::Global, 3,
         [](const SheetContext& c) {
             return new CSettingsOne({c.settings, c.store, c.prompt, c.reloadRules});
         }},
        {SheetKind::Global, 4,
         [](const SheetContext& c) { return new CSettingsFour(recordDeps(c)); }},
        {SheetKind::Global, 5,
         [](const SheetContext& c) { return new CSettingsFive(recordDeps(c)); }},

        // Notification Settings
        {SheetKind::Notification, 1,
         [](const SheetContext& c) {
             return new CWebsiteUpdateDlg(c.store, c.settings, c.prompt);
         }},
        {SheetKind::Notification, 3,
         [](const SheetContext& c) { return new CVisualDlg(c.settings, c.store, c.prompt); }},
        {SheetKind::Notification, 4,
         [](const SheetContext& c) { return new CAudioDlg(c.settings, c.store); }},
    };
    return pages;
}

}  // namespace velkaro
