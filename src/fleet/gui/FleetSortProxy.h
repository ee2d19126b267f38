#pragma once

#include <QSortFilterProxyModel>

namespace velkaro {

// Compares texts with their runs of digits as numbers ("10.0.0.9" before "10.0.0.10",
// "web2" before "web10") and the rest without regard to case, in every locale alike.
// Negative, zero or positive.
int compareNumberedTexts(const QString& a, const QString& b);

// The Fleet window's order: the values by number, the states from ok to lost, and host
// names and addresses with their numbers as numbers ("10.0.0.9" before "10.0.0.10"). Rows
// move as their values change. The sorted column is drawn on the light grey of the
// program's other sortable lists.
class FleetSortProxy final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit FleetSortProxy(QObject* parent = nullptr);

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

protected:
    [[nodiscard]] bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

}  // namespace velkaro
