/*
 * Builds the two settings sheets from the page registrations, runs them modally and acts on what
 * changed. A command handler calls the run function of its sheet, which notes a setting, lets
 * assembleSheet make the pages, and reads the setting again once the sheet is gone. The result of
 * exec() is ignored: the settings themselves tell what happened, however the sheet was closed.
 */
#include "app/gui/SettingsSheets.h"

#include <algorithm>

#include "base/AppSettings.h"
#include "monitor/MonitorState.h"
#include "monitor/gui/CMonitorDlg.h"
#include "records/EventLog.h"
#include "resources/ResourceIds.h"
#include "ui/CMyPropertyPage.h"
#include "ui/CMyPropertySheet.h"

namespace velkaro {

namespace {

QString captionOf(SheetKind kind) {
    return kind == SheetKind::Global ? QStringLiteral("Global Settings")
                                     : QStringLiteral("Notification Settings");
}

}  // namespace

// A null owner is allowed and gives null, as a hidden one does.
QWidget* visibleOrNone(QWidget* owner) {
    return owner != nullptr && owner->isVisible() ? owner : nullptr;
}

std::unique_ptr<ui::CMyPropertySheet> assembleSheet(SheetKind kind,
                                                    const std::vector<PageRegistration>& pages,
                                                    const SheetContext& context, QWidget* owner) {
    // Points into the caller's vector, which stays unchanged while the sheet is built.
    std::vector<const PageRegistration*> mine;
    for (const PageRegistration& p : pages) {
        if (p.sheet == kind) {
            mine.push_back(&p);
        }
    }
    // Positions give an order, not tab numbers: 1, 3 and 4 become three adjacent tabs. Pages with
    // equal positions stay in the order they were listed.
    std::stable_sort(mine.begin(), mine.end(),
                     [](const auto* a, const auto* b) { return a->position < b->position; });
    auto sheet = std::make_unique<ui::CMyPropertySheet>(captionOf(kind), owner);
    for (const PageRegistration* p : mine) {
        sheet->addPage(p->make(context));
    }
    return sheet;
}

bool sheetHasPages(SheetKind kind, const std::vector<PageRegistration>& pages) {
    return std::any_of(pages.begin(), pages.end(),
                       [kind](const PageRegistration& p) { return p.sheet == kind; });
}

void runGlobalSettings(const SheetContext& context, MonitorState& state, ui::CMyDialog& mainWindow,
                       const std::vector<PageRegistration>& pages) {
    AppSettings& settings = context.settings;
    // Sampled before the pages exist, as they can change the live settings while the sheet runs.
    const std::uint32_t averageBefore = settings.statistics.averageActive.load();
    {
        auto sheet = assembleSheet(SheetKind::Global, pages, context, visibleOrNone(&mainWindow));
        sheet->exec();
    }
    const std::uint32_t averageAfter = settings.statistics.averageActive.load();
    // The raw values are compared: 0 to 1 resets the totals and logs "turned on", while 1 to any
    // other value resets them and logs "turned off".
    if (averageAfter != averageBefore) {
        state.requestTotalsReset();
        context.log.write(EventCategory::Information, averageAfter == 1
                                                          ? "Average values turned on"
                                                          : "Average values turned off");
    }
    // Done after every run, changed or not, so the effect matches the setting even if the switch
    // was not touched.
    if (settings.general.windowFxActive.load() == 1) {
        mainWindow.applyFadeEffect();
    } else {
        mainWindow.removeFadeEffect();
    }
}

void runNotificationSettings(const SheetContext& context, QWidget* owner,
                             const std::vector<PageRegistration>& pages) {
    // Same scheme as for the averages, but a change is just logged here; 1 counts as activated,
    // any other value as deactivated.
    const std::uint32_t activeBefore = context.settings.www.active.load();
    {
        auto sheet = assembleSheet(SheetKind::Notification, pages, context, visibleOrNone(owner));
        sheet->exec();
    }
    const std::uint32_t activeAfter = context.settings.www.active.load();
    if (activeAfter != activeBefore) {
        context.log.write(EventCategory::Information, activeAfter == 1
                                                          ? "Website update activated"
                                                          : "Website update deactivated");
    }
}

void installSettingsCommands(CMonitorDlg& window, const SheetContext& context, MonitorState& state,
                             const std::vector<PageRegistration>& pages) {
    CMonitorDlg* w = &window;
    MonitorState* s = &state;
    // A kind without pages gets no handler, so an empty sheet is never opened from here.
    if (sheetHasPages(SheetKind::Global, pages)) {
        // The context is copied, but its references, the state, the window and the page vector are
        // not: they must outlive the handler. The default vector is a function-local static and
        // does; a temporary passed as pages would dangle.
        window.setCommandHandler(res::kCmdGlobalSettings, [context, s, w, &pages] {
            runGlobalSettings(context, *s, *w, pages);
        });
    }
    if (sheetHasPages(SheetKind::Notification, pages)) {
        window.setCommandHandler(res::kCmdNotificationSettings, [context, w, &pages] {
            runNotificationSettings(context, w, pages);
        });
    }
}

}  // namespace velkaro
