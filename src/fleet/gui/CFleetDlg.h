#pragma once

#include <vector>

#include "fleet/gui/FleetTableModel.h"
#include "ui/CMyDialog.h"

class QLabel;
class QTreeView;

namespace velkaro {

class FleetSortProxy;

namespace ui {
class CSortArrowHeaderCtrl;
}

// The Fleet window: every watched host in one row with its state and its latest values,
// sorted by a click on a column's header (ascending first, then toggling), changed in
// place as samples arrive. A double-click on a host asks for the main window to connect
// to it. Modeless: it stays open beside the main window and only shows what it is given.
class CFleetDlg final : public ui::CMyDialog {
    Q_OBJECT
public:
    explicit CFleetDlg(QWidget* owner = nullptr);

    // The hosts now, in host list order; `active` false: fleet mode is off.
    void showRows(std::vector<fleet::FleetHostSnapshot> rows, bool active);
    // One host's latest step; false when the window's list does not hold it (showRows()
    // with the whole list is due).
    bool showHost(const fleet::FleetHostSnapshot& host);
    void SortBy(int column, bool ascending);

    [[nodiscard]] const FleetTableModel& model() const { return *model_; }
    [[nodiscard]] QTreeView* view() const { return view_; }
    // The host shown at `position` (0 the top row), or nullptr.
    [[nodiscard]] const fleet::FleetHostSnapshot* rowAt(int position) const;
    [[nodiscard]] QString summaryText() const;

    void done(int result) override;

signals:
    // The operator double-clicked a host: its text in the expanded host list.
    void connectRequested(const QString& host);
    // Closed by the operator: nothing it shows needs to follow the fleet now. (Being
    // minimised is not closing.)
    void closed();

private:
    void onHeaderClicked(int column);
    void onDoubleClicked(const QModelIndex& index);

    FleetTableModel* model_;
    FleetSortProxy* proxy_;
    ui::CSortArrowHeaderCtrl* header_;
    QTreeView* view_;
    QLabel* summary_;
    int sortColumn_ = -1;
    bool ascending_ = true;
    bool active_ = true;
};

// "12 hosts: 9 OK, 1 above a trigger, 1 fired, 1 lost", the states without hosts left out.
QString fleetSummary(const std::vector<fleet::FleetHostSnapshot>& rows, bool active);

}  // namespace velkaro
