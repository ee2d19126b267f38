#include "fleet/gui/FleetTableModel.h"

#include <QColor>
#include <array>

namespace velkaro {
namespace {

constexpr std::array<const char*, FleetTableModel::kColumnCount> kTitles = {
    "Host", "Address", "State", "CPU (%)", "Memory (MB)", "Disk (kB/s)", "Network (kB/s)"};

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

std::int64_t valueOf(const FleetTableRow::Values& v, int column) {
    switch (column) {
        case FleetTableModel::kCpu:
            return v.cpuLoad;
        case FleetTableModel::kMemory:
            return v.memUsed;
        case FleetTableModel::kDisk:
            return v.diskTotal;
        default:
            return v.netTotal;
    }
}

bool isValueColumn(int column) {
    return column >= FleetTableModel::kCpu && column <= FleetTableModel::kNetwork;
}

}  // namespace

FleetTableModel::FleetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

QString FleetTableModel::stateText(FleetRowState state) {
    switch (state) {
        case FleetRowState::Waiting:
            return QStringLiteral("Waiting");
        case FleetRowState::Ok:
            return QStringLiteral("OK");
        case FleetRowState::AboveTrigger:
            return QStringLiteral("Above a trigger");
        case FleetRowState::Fired:
            return QStringLiteral("Fired");
        case FleetRowState::Lost:
            return QStringLiteral("Lost");
    }
    return {};
}

bool FleetTableModel::sameHosts(const std::vector<FleetTableRow>& a,
                                const std::vector<FleetTableRow>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].host != b[i].host) {
            return false;
        }
    }
    return true;
}

void FleetTableModel::setRows(std::vector<FleetTableRow> rows) {
    if (!sameHosts(rows_, rows)) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows_[i] == rows[i]) {
            continue;
        }
        rows_[i] = std::move(rows[i]);
        const int row = static_cast<int>(i);
        emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
    }
}

int FleetTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FleetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant FleetTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const FleetTableRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return display(row, index.column());
        case kSortRole:
            return sortKey(row, index.column());
        case Qt::TextAlignmentRole:
            return isValueColumn(index.column()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                 : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            // A host that needs a look stands out; a lost one fades.
            if (index.column() == kState && row.state == FleetRowState::Fired) {
                return QColor(Qt::red);
            }
            if (index.column() == kState && row.state == FleetRowState::AboveTrigger) {
                return QColor(0xB0, 0x60, 0x00);
            }
            if (row.state == FleetRowState::Lost) {
                return QColor(Qt::gray);
            }
            return {};
        default:
            return {};
    }
}

QVariant FleetTableModel::display(const FleetTableRow& row, int column) const {
    switch (column) {
        case kHost:
            return qs(row.host);
        case kAddress:
            return qs(row.address);
        case kState:
            return stateText(row.state);
        default:
            return row.values ? QVariant(QString::number(valueOf(*row.values, column)))
                              : QVariant(QString());
    }
}

QVariant FleetTableModel::sortKey(const FleetTableRow& row, int column) const {
    if (column == kState) {
        return static_cast<int>(row.state);
    }
    if (isValueColumn(column)) {
        // Below every value: a host without one sorts first ascending, last descending.
        return row.values ? static_cast<qlonglong>(valueOf(*row.values, column))
                          : static_cast<qlonglong>(-1);
    }
    return display(row, column);
}

QVariant FleetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount) {
        return {};
    }
    return QString::fromLatin1(kTitles[static_cast<std::size_t>(section)]);
}

}  // namespace velkaro
