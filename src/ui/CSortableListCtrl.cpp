/*
 * Shows rows in a flat tree widget and sorts them itself, on a header click or through SortBy(). A
 * row carries the number AddRow() gave it wherever sorting moves it, so rowAt() can tie a position
 * back to that number. SortBy() records the column, sets the arrow and rearranges the items, with
 * rowLess() choosing between a caller's own order and compareListTexts(). The delegate asks the
 * list for the sorted column to shade its cells.
 */
#include "ui/CSortableListCtrl.h"

#include <QStyledItemDelegate>
#include <algorithm>

#include "ui/CSortArrowHeaderCtrl.h"

namespace velkaro::ui {
namespace {

constexpr int kRowNumberRole = Qt::UserRole;

// True for an empty text as well, so compareListTexts() takes an empty first text as the number 0.
bool digitsOnly(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The decimal value of the text's leading digits (0 when it has none).
quint64 leadingNumber(const QString& text) {
    quint64 value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            break;
        }
        const auto digit = static_cast<quint64>(c.unicode() - '0');
        // Stops at UINT64_MAX instead of wrapping: after 1844674407370955161 a digit 5 still fits
        // exactly, a 6 does not.
        value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
    }
    return value;
}

// Checks the form, not the calendar: "99/99/2001" passes.
bool dayMonthYear(const QString& text) {
    if (text.size() != 10 || text.at(2) != QLatin1Char('/') || text.at(5) != QLatin1Char('/')) {
        return false;
    }
    return digitsOnly(text.mid(0, 2)) && digitsOnly(text.mid(3, 2)) && digitsOnly(text.mid(6, 4));
}

// Paints the cells of the sorted column on the light grey, the others as usual.
class SortedColumnDelegate final : public QStyledItemDelegate {
public:
    explicit SortedColumnDelegate(CSortableListCtrl* list)
        : QStyledItemDelegate(list), list_(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == list_->sortedColumn()) {
            option->backgroundBrush = QColor(CSortableListCtrl::kSortedBackground);
        }
    }

private:
    const CSortableListCtrl* list_;
};

}  // namespace

// The form of the first text picks the comparison. "9" comes before "10" by value, where comparing
// them as text would reverse them. "31/12/2001" comes before "01/01/2002" because the years are
// compared first, then months, then days. The sign of the result counts, not its size.
int compareListTexts(const QString& a, const QString& b) {
    if (digitsOnly(a)) {
        const quint64 x = leadingNumber(a);
        const quint64 y = leadingNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (dayMonthYear(a)) {
        for (const auto& [from, length] : {std::pair{6, 4}, std::pair{3, 2}, std::pair{0, 2}}) {
            const int order = QString::compare(a.mid(from, length), b.mid(from, length));
            if (order != 0) {
                return order;
            }
        }
        return 0;
    }
    return QString::localeAwareCompare(a, b);
}

CSortableListCtrl::CSortableListCtrl(QWidget* parent)
    : QTreeWidget(parent), header_(new CSortArrowHeaderCtrl(this)) {
    setHeader(header_);
    // After setHeader, which makes a header clickable only for the view's own sorting.
    header_->setSectionsClickable(true);
    header_->setSectionsMovable(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setIconSize(QSize(16, 16));
    // setItemDelegate() does not take ownership; the list deletes the delegate because it is its
    // parent.
    setItemDelegate(new SortedColumnDelegate(this));
    connect(header_, &QHeaderView::sectionClicked, this, &CSortableListCtrl::onHeaderClicked);
}

void CSortableListCtrl::setColumns(const std::vector<std::pair<QString, int>>& columns) {
    QStringList titles;
    for (const auto& column : columns) {
        titles << column.first;
    }
    // Labels go first, since they create the columns whose widths are set next.
    setHeaderLabels(titles);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        setColumnWidth(i, columns[static_cast<std::size_t>(i)].second);
    }
}

void CSortableListCtrl::setIconForLetter(QChar letter, const QIcon& icon) {
    icons_.insert(letter, icon);
}

int CSortableListCtrl::AddRow(const QStringList& texts) {
    auto* item = new QTreeWidgetItem(texts);
    const int number = rows_++;
    item->setData(0, kRowNumberRole, number);
    // Both tests are needed: first() requires a non-empty list and at(0) a non-empty text.
    if (!texts.isEmpty() && !texts.first().isEmpty()) {
        const auto icon = icons_.constFind(texts.first().at(0));
        if (icon != icons_.constEnd()) {
            item->setIcon(0, *icon);
        }
    }
    addTopLevelItem(item);
    return number;
}

void CSortableListCtrl::SetPreSort(int column, int preColumn) {
    preSort_[column] = preColumn;
}

void CSortableListCtrl::setColumnOrder(int column, RowLess less) {
    orders_[column] = std::move(less);
}

void CSortableListCtrl::SortBy(int column, bool ascending) {
    sortColumn_ = column;
    ascending_ = ascending;
    if (const auto pre = preSort_.find(column); pre != preSort_.end()) {
        // The later sort is stable, so this order survives among its ties. With the second value
        // as pre-column, (x,2), (y,1), (x,1) becomes (y,1), (x,1), (x,2) here and (x,1), (x,2),
        // (y,1) after the main sort. A pre-sort set for the pre-column itself is not followed.
        sortRows(pre->second, ascending);
    }
    header_->setSortArrow(column, ascending);
    sortRows(column, ascending);
    viewport()->update();
}

int CSortableListCtrl::rowAt(int position) const {
    const QTreeWidgetItem* item = topLevelItem(position);
    return item != nullptr ? item->data(0, kRowNumberRole).toInt() : -1;
}

QString CSortableListCtrl::textAt(int position, int column) const {
    const QTreeWidgetItem* item = topLevelItem(position);
    return item != nullptr ? item->text(column) : QString();
}

void CSortableListCtrl::onHeaderClicked(int column) {
    // A click on the column already sorted upwards turns it downwards; other clicks sort upwards.
    SortBy(column, !(column == sortColumn_ && ascending_));
}

void CSortableListCtrl::sortRows(int column, bool ascending) {
    // takeChildren() hands the items to this function, which must add them back below or they are
    // lost to the list.
    QList<QTreeWidgetItem*> items = invisibleRootItem()->takeChildren();
    std::stable_sort(items.begin(), items.end(),
                     [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                         // Swapping the arguments, rather than negating the result, keeps the
                         // comparison strict as std::stable_sort requires and leaves equal rows in
                         // their order.
                         return ascending ? rowLess(a, b, column) : rowLess(b, a, column);
                     });
    addTopLevelItems(items);
}

bool CSortableListCtrl::rowLess(const QTreeWidgetItem* a, const QTreeWidgetItem* b,
                                int column) const {
    if (const auto order = orders_.find(column); order != orders_.end()) {
        // A caller's order gets the numbers from AddRow(), not positions, which change with each
        // sort.
        return order->second(a->data(0, kRowNumberRole).toInt(),
                             b->data(0, kRowNumberRole).toInt());
    }
    return compareListTexts(a->text(column), b->text(column)) < 0;
}

}  // namespace velkaro::ui
