/*
 * Holds the latest snapshot of each host and answers the view and the sort proxy cell by cell.
 * data() picks a helper by role, and resourceOf() decides which columns are numeric for display,
 * sorting and alignment alike. New snapshots arrive through setRows() or updateHost() and end in
 * replaceRow(), unless the list of hosts itself has changed and the model is reset. updateHost()
 * finds a row by position, so a snapshot's index must match its place in rows_.
 */
#include "fleet/gui/FleetTableModel.h"

#include <QColor>
#include <array>
#include <optional>

namespace velkaro {
namespace {

using fleet::FleetHostSnapshot;
using fleet::FleetHostState;

// In the order of the Column enum, whose values index it.
constexpr std::array<const char*, FleetTableModel::kColumnCount> kTitles = {
    "Host", "Address", "State", "CPU (%)", "Memory (MB)", "Disk (kB/s)", "Network (kB/s)"};

// The resource each value column shows, in the units the main window shows it.
std::optional<ResourceKind> resourceOf(int column) {
    switch (column) {
        case FleetTableModel::kCpu:
            return ResourceKind::CpuLoad;
        case FleetTableModel::kMemory:
            return ResourceKind::MemUsed;
        case FleetTableModel::kDisk:
            return ResourceKind::DiskTotal;
        case FleetTableModel::kNetwork:
            return ResourceKind::NetworkTotal;
        default:
            return std::nullopt;
    }
}

// A lost host's last values are old news: it shows none.
bool showsValues(const FleetHostSnapshot& host) {
    return host.sampleValid && host.state != FleetHostState::Lost;
}

// Order counts: the same hosts in another order are a different list.
bool sameHosts(const std::vector<FleetHostSnapshot>& a, const std::vector<FleetHostSnapshot>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].index != b[i].index || a[i].listText != b[i].listText) {
            return false;
        }
    }
    return true;
}

// Compares what the cells show. Samples that neither row shows are ignored, so a host that stays
// lost counts as unchanged even if its old sample differs. The problem text is left out, as a
// tooltip is asked for when it is needed.
bool shownAlike(const FleetHostSnapshot& a, const FleetHostSnapshot& b) {
    return a.hostName == b.hostName && a.address == b.address && a.state == b.state &&
           showsValues(a) == showsValues(b) && (!showsValues(a) || a.current == b.current);
}

QString displayText(const FleetHostSnapshot& host, int column) {
    switch (column) {
        case FleetTableModel::kHost:
            return QString::fromStdString(host.hostName.empty() ? host.listText : host.hostName);
        case FleetTableModel::kAddress:
            return QString::fromStdString(host.address);
        case FleetTableModel::kState:
            return FleetTableModel::stateText(host.state);
        default:
            // The text columns are handled above and data() rejects columns past the last, so
            // resourceOf() has a value here.
            return showsValues(host) ? QString::number(host.current.value32(*resourceOf(column)))
                                     : QString();
    }
}

QVariant sortKey(const FleetHostSnapshot& host, int column) {
    if (column == FleetTableModel::kState) {
        return static_cast<int>(host.state);
    }
    if (const auto resource = resourceOf(column)) {
        // The smallest 64-bit number keeps a host without values apart from one that reads 0: in
        // ascending order the lost host comes first and the idle one after it.
        return showsValues(host) ? static_cast<qlonglong>(host.current.value32(*resource))
                                 : static_cast<qlonglong>(INT64_MIN);
    }
    return displayText(host, column);
}

QVariant foreground(const FleetHostSnapshot& host, int column) {
    // A host that needs a look stands out; a lost one fades.
    if (host.state == FleetHostState::Lost) {
        return QColor(Qt::gray);
    }
    // Lost was handled first and greys the whole row; the colours from here on touch just the
    // state cell.
    if (column == FleetTableModel::kState && host.state == FleetHostState::Fired) {
        return QColor(Qt::red);
    }
    if (column == FleetTableModel::kState && host.state == FleetHostState::AboveTrigger) {
        return QColor(0xB0, 0x60, 0x00);
    }
    return {};
}

}  // namespace

FleetTableModel::FleetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

QString FleetTableModel::stateText(FleetHostState state) {
    switch (state) {
        case FleetHostState::Connecting:
            return QStringLiteral("Connecting");
        case FleetHostState::Ok:
            return QStringLiteral("OK");
        case FleetHostState::AboveTrigger:
            return QStringLiteral("Above a trigger");
        case FleetHostState::Fired:
            return QStringLiteral("Fired");
        case FleetHostState::Lost:
            return QStringLiteral("Lost");
    }
    return {};
}

void FleetTableModel::setRows(std::vector<FleetHostSnapshot> rows) {
    // A reset makes the view drop its selection, so it is kept for a list with other hosts or
    // another order.
    if (!sameHosts(rows_, rows)) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        replaceRow(i, std::move(rows[i]));
    }
}

bool FleetTableModel::updateHost(const FleetHostSnapshot& host) {
    // The index is tested before it is used: with 3 rows, index 3 ends here. The text then catches
    // a different host at the same place.
    if (host.index >= rows_.size() || rows_[host.index].listText != host.listText) {
        return false;
    }
    replaceRow(host.index, host);
    return true;
}

void FleetTableModel::replaceRow(std::size_t at, FleetHostSnapshot host) {
    // Compared before the move below overwrites the old row. The new snapshot is stored either
    // way, but dataChanged, which can make the proxy sort again, is sent only when the two are not
    // shown alike.
    const bool changed = !shownAlike(rows_[at], host);
    rows_[at] = std::move(host);
    if (changed) {
        const int row = static_cast<int>(at);
        emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
    }
}

int FleetTableModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children; without this a tree view would find the whole list again
    // under each host.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FleetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant FleetTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount) {
        return {};
    }
    const FleetHostSnapshot& host = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return displayText(host, index.column());
        case kSortRole:
            return sortKey(host, index.column());
        case Qt::TextAlignmentRole:
            return resourceOf(index.column()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                              : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            return foreground(host, index.column());
        case Qt::ToolTipRole:
            // Why a host is lost, where the connection said so.
            return index.column() == kState && !host.problem.empty()
                       ? QVariant(QString::fromStdString(host.problem))
                       : QVariant();
        default:
            return {};
    }
}

QVariant FleetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount) {
        return {};
    }
    return QString::fromLatin1(kTitles[static_cast<std::size_t>(section)]);
}

}  // namespace velkaro
