#pragma once

#include <memory>
#include <vector>

#include "app/gui/SettingsPages.h"

class QWidget;

namespace velkaro {

class CMonitorDlg;
class MonitorState;
namespace ui {
class CMyDialog;
class CMyPropertySheet;
}  // namespace ui

// A dialog opened while the main window hides in the tray stands on its own.
[[nodiscard]] QWidget* visibleOrNone(QWidget* owner);

// The sheet of one kind with the pages registered for it, in the order of their
// positions; each page takes its working copy of the settings now.
std::unique_ptr<ui::CMyPropertySheet> assembleSheet(SheetKind kind,
                                                    const std::vector<PageRegistration>& pages,
                                                    const SheetContext& context, QWidget* owner);
[[nodiscard]] bool sheetHasPages(SheetKind kind, const std::vector<PageRegistration>& pages);

// "Global Settings...": runs the sheet modally; afterwards, however it was closed, a
// changed AverageActive restarts the averages and is logged, and the main window's fade
// follows WindowFxActive.
void runGlobalSettings(const SheetContext& context, MonitorState& state, ui::CMyDialog& mainWindow,
                       const std::vector<PageRegistration>& pages = settingsPages());
// "Notification Settings...": runs the sheet modally; afterwards a website update
// switched on or off is logged.
void runNotificationSettings(const SheetContext& context, QWidget* owner,
                             const std::vector<PageRegistration>& pages = settingsPages());

// Gives the main window its two settings commands; each is enabled once its sheet has a
// page.
void installSettingsCommands(CMonitorDlg& window, const SheetContext& context, MonitorState& state,
                             const std::vector<PageRegistration>& pages = settingsPages());

}  // namespace velkaro
