#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velkaro {

// How a watched host stands, worst last: the order in which the State column sorts.
enum class FleetRowState { Waiting, Ok, AboveTrigger, Fired, Lost };

// One host as the Fleet window shows it: a plain copy, made from the fleet's snapshot.
struct FleetTableRow {
    std::string host;     // the host list's text of it; what a double-click connects to
    std::string address;  // empty until it was resolved
    FleetRowState state = FleetRowState::Waiting;
    // The latest values; none before the first sample and while the host is lost.
    struct Values {
        std::int64_t cpuLoad = 0;    // %
        std::int64_t memUsed = 0;    // MB committed
        std::int64_t diskTotal = 0;  // kB/s
        std::int64_t netTotal = 0;   // kB/s
        friend bool operator==(const Values&, const Values&) = default;
    };
    std::optional<Values> values;

    friend bool operator==(const FleetTableRow&, const FleetTableRow&) = default;
};

// The rows of the Fleet window. setRows() takes the whole list each time: rows of the
// same hosts in the same order are changed in place (so the view keeps its selection and
// sorting), any other list replaces them all.
class FleetTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kHost, kAddress, kState, kCpu, kMemory, kDisk, kNetwork, kColumnCount };
    // What the columns sort by: numbers for the values (an empty cell lowest), the state's
    // place from ok to lost, the texts otherwise.
    static constexpr int kSortRole = Qt::UserRole;

    explicit FleetTableModel(QObject* parent = nullptr);

    void setRows(std::vector<FleetTableRow> rows);
    [[nodiscard]] const std::vector<FleetTableRow>& rows() const { return rows_; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;

    static QString stateText(FleetRowState state);

private:
    [[nodiscard]] QVariant display(const FleetTableRow& row, int column) const;
    [[nodiscard]] QVariant sortKey(const FleetTableRow& row, int column) const;
    [[nodiscard]] static bool sameHosts(const std::vector<FleetTableRow>& a,
                                        const std::vector<FleetTableRow>& b);

    std::vector<FleetTableRow> rows_;
};

}  // namespace velkaro
