/*
 * Shows the watched hosts in a sortable tree view with a line of totals below it. Rows go into the
 * table model and reach the view through the sort proxy, and the same rows are counted for the
 * summary. showRows() takes a whole list, showHost() one host's change. Since the view shows the
 * proxy's order, rowAt() maps a position back to the model before it reads a row.
 */
#include "fleet/gui/CFleetDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <array>

#include "fleet/gui/FleetSortProxy.h"
#include "resources/ResourceIds.h"
#include "ui/CSortArrowHeaderCtrl.h"
#include "ui/ControlId.h"

namespace velkaro {
namespace {

constexpr std::array<int, FleetTableModel::kColumnCount> kColumnWidths = {150, 100, 110, 70,
                                                                          95,  90,  105};

}  // namespace

// Three rows, two Ok and one Lost, give "3 hosts: 2 OK, 1 lost"; no rows give just "0 hosts".
QString fleetSummary(const std::vector<fleet::FleetHostSnapshot>& rows, bool active) {
    if (!active) {
        return QStringLiteral(
            "Fleet mode is off: check \"Watch every host at once\" in the Host List to watch "
            "these hosts.");
    }
    std::array<int, 5> counts{};
    for (const fleet::FleetHostSnapshot& row : rows) {
        // The state's numeric value is the index, so the enum must stay within 0 to 4; a sixth
        // state needs a larger array and a place in the loop below.
        ++counts[static_cast<std::size_t>(row.state)];
    }
    QString text =
        rows.size() == 1 ? QStringLiteral("1 host") : QStringLiteral("%1 hosts").arg(rows.size());
    QStringList parts;
    using State = fleet::FleetHostState;
    for (State state :
         {State::Ok, State::AboveTrigger, State::Fired, State::Lost, State::Connecting}) {
        const int n = counts[static_cast<std::size_t>(state)];
        if (n > 0) {
            const QString name = FleetTableModel::stateText(state);
            parts << QStringLiteral("%1 %2").arg(n).arg(state == State::Ok ? name : name.toLower());
        }
    }
    return parts.isEmpty() ? text : text + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

CFleetDlg::CFleetDlg(QWidget* owner)
    : CMyDialog(res::kFleetDialog, owner),
      model_(new FleetTableModel(this)),
      proxy_(new FleetSortProxy(this)),
      header_(new ui::CSortArrowHeaderCtrl(this)),
      view_(ui::numbered(new QTreeView(this), res::kFleetHosts, "hosts")),
      summary_(ui::numbered(new QLabel(this), res::kFleetSummary, "summary")) {
    setWindowTitle(QStringLiteral("Fleet"));
    setSizeGripEnabled(true);
    proxy_->setSourceModel(model_);
    view_->setModel(proxy_);
    // The header goes in before the widths are set, because setColumnWidth() acts on the header
    // the view has at that time.
    view_->setHeader(header_);
    // sectionClicked, which drives the sorting, comes only from clickable sections.
    header_->setSectionsClickable(true);
    header_->setStretchLastSection(false);
    view_->setRootIsDecorated(false);
    view_->setItemsExpandable(false);
    view_->setUniformRowHeights(true);
    view_->setAllColumnsShowFocus(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    int width = 0;
    for (int i = 0; i < FleetTableModel::kColumnCount; ++i) {
        view_->setColumnWidth(i, kColumnWidths[static_cast<std::size_t>(i)]);
        width += kColumnWidths[static_cast<std::size_t>(i)];
    }
    // The column widths add up to 720, so the view is at least 744 wide.
    view_->setMinimumSize(width + 24, 260);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    ui::assignControlId(buttons->button(QDialogButtonBox::Close), res::kIdCancel,
                        QStringLiteral("close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(summary_, 1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    connect(header_, &QHeaderView::sectionClicked, this, &CFleetDlg::onHeaderClicked);
    connect(view_, &QTreeView::doubleClicked, this, &CFleetDlg::onDoubleClicked);
    showRows({}, true);
}

void CFleetDlg::showRows(std::vector<fleet::FleetHostSnapshot> rows, bool active) {
    active_ = active;
    // The text is made before the rows are moved away on the next line.
    summary_->setText(fleetSummary(rows, active));
    model_->setRows(std::move(rows));
}

bool CFleetDlg::showHost(const fleet::FleetHostSnapshot& host) {
    if (!model_->updateHost(host)) {
        return false;
    }
    summary_->setText(fleetSummary(model_->rows(), active_));
    return true;
}

void CFleetDlg::done(int result) {
    // QDialog::reject() calls done(), so the Close button ends in closed() too.
    CMyDialog::done(result);
    emit closed();
}

void CFleetDlg::SortBy(int column, bool ascending) {
    sortColumn_ = column;
    ascending_ = ascending;
    header_->setSortArrow(column, ascending);
    proxy_->sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The proxy colours the sorted column, so the cells of the old and the new one need
    // repainting.
    view_->viewport()->update();
}

void CFleetDlg::onHeaderClicked(int column) {
    // Another column gives true; the column already sorted ascending gives false, and a further
    // click on it true again.
    SortBy(column, !(column == sortColumn_ && ascending_));
}

const fleet::FleetHostSnapshot* CFleetDlg::rowAt(int position) const {
    // A position outside the list gives an invalid index, which maps to an invalid one. The
    // pointer returned refers into the model's rows and must not be kept past a setRows() that
    // replaces them.
    const QModelIndex at = proxy_->mapToSource(proxy_->index(position, 0));
    if (!at.isValid()) {
        return nullptr;
    }
    return &model_->rows()[static_cast<std::size_t>(at.row())];
}

QString CFleetDlg::summaryText() const {
    return summary_->text();
}

void CFleetDlg::onDoubleClicked(const QModelIndex& index) {
    const fleet::FleetHostSnapshot* row = rowAt(index.row());
    if (row != nullptr && !row->listText.empty()) {
        emit connectRequested(QString::fromStdString(row->listText));
    }
}

}  // namespace velkaro
