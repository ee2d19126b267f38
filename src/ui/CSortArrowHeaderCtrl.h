#pragma once

#include <QHeaderView>

namespace velkaro::ui {

// The header of a sortable list: the sorted column's section shows an arrow pointing up
// for an ascending sort and down for a descending one; the other sections show none.
class CSortArrowHeaderCtrl final : public QHeaderView {
    Q_OBJECT
public:
    explicit CSortArrowHeaderCtrl(QWidget* parent = nullptr);

    // `column` -1: no arrow.
    void setSortArrow(int column, bool ascending);
    [[nodiscard]] int arrowColumn() const { return column_; }
    [[nodiscard]] bool arrowAscending() const { return ascending_; }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;

private:
    int column_ = -1;
    bool ascending_ = true;
};

}  // namespace velkaro::ui
