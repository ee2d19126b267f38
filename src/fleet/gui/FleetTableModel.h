#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "fleet/FleetHostSnapshot.h"

namespace velkaro {

// The rows of the Fleet window, one per watched host in host list order. setRows() takes
// the whole list each time: the same hosts in the same order are changed in place (so the
// view keeps its selection and its sorting), any other list replaces them all.
class FleetTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kHost, kAddress, kState, kCpu, kMemory, kDisk, kNetwork, kColumnCount };
    // What the columns sort by: numbers for the values (a host without one below every
    // value), the state's place from connecting to lost, the texts otherwise.
    static constexpr int kSortRole = Qt::UserRole;

    explicit FleetTableModel(QObject* parent = nullptr);

    void setRows(std::vector<fleet::FleetHostSnapshot> rows);
    // One host's latest step, in place; false (and nothing changes) when the list has no
    // such host at its place, as after the list changed: then setRows() is due.
    bool updateHost(const fleet::FleetHostSnapshot& host);
    [[nodiscard]] const std::vector<fleet::FleetHostSnapshot>& rows() const { return rows_; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;

    // "Connecting", "OK", "Above a trigger", "Fired", "Lost".
    static QString stateText(fleet::FleetHostState state);

private:
    void replaceRow(std::size_t at, fleet::FleetHostSnapshot host);

    std::vector<fleet::FleetHostSnapshot> rows_;
};

}  // namespace velkaro
