#pragma once

#include <memory>
#include <vector>

#include "records/LogReader.h"
#include "ui/CMyDialog.h"

namespace velkaro {

class AppSettings;
class Prompt;

namespace ui {
class CSortableListCtrl;
}

// Dialog 220, "View Log": the summary of the event log in the "Information" group and
// every entry in a list sorted newest first, sortable by any of its four columns.
class CViewLogDlg final : public ui::CMyDialog {
    Q_OBJECT
public:
    enum Column { kType = 0, kDate = 1, kTime = 2, kMessage = 3 };

    CViewLogDlg(const LogContents& contents, QWidget* owner);

    [[nodiscard]] ui::CSortableListCtrl& list() const { return *list_; }

private:
    void buildSummary(const LogSummary& summary);
    void buildList();

    std::vector<LogEntry> listed_;  // by row number
    ui::CSortableListCtrl* list_ = nullptr;
};

// What the menu item "View Log..." opens: the dialog, or, with the log off or nothing in
// its file, the message that says so (and nothing). The dialog is not yet shown.
std::unique_ptr<CViewLogDlg> prepareViewLog(const AppSettings& settings, Prompt& prompt,
                                            QWidget* owner);
// Prepares the dialog and runs it until OK.
void openViewLog(const AppSettings& settings, Prompt& prompt, QWidget* owner);

}  // namespace velkaro
