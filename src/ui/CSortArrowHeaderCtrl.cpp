#include "ui/CSortArrowHeaderCtrl.h"

#include <QStyleOptionHeader>

namespace velkaro::ui {

CSortArrowHeaderCtrl::CSortArrowHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextElideMode(Qt::ElideRight);
    setHighlightSections(false);
}

void CSortArrowHeaderCtrl::setSortArrow(int column, bool ascending) {
    column_ = column;
    ascending_ = ascending;
    viewport()->update();
}

void CSortArrowHeaderCtrl::initStyleOptionForIndex(QStyleOptionHeader* option,
                                                   int logicalIndex) const {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // The arrow is ours rather than the header's own sort indicator: Qt draws that one
    // pointing down for an ascending sort.
    if (logicalIndex != column_) {
        option->sortIndicator = QStyleOptionHeader::None;
    } else {
        option->sortIndicator =
            ascending_ ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown;
    }
}

}  // namespace velkaro::ui
