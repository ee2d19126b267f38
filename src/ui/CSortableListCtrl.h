#pragma once

#include <QIcon>
#include <QMap>
#include <QStringList>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace velkaro::ui {

class CSortArrowHeaderCtrl;

// Compares two cell texts as a sortable list does: as whole numbers when the first is
// digits only (an empty text counts), as dates day/month/year when the first has the form
// "dd/dd/dddd", else as text in the locale's order. Negative, zero or positive.
int compareListTexts(const QString& a, const QString& b);

// A list of rows with one text per column, sorted by a click on a column's header (the
// sorted column ascending first, then toggling) or by SortBy. Sorts are stable; the
// sorted column is drawn on a light grey background and its header shows the direction.
class CSortableListCtrl final : public QTreeWidget {
    Q_OBJECT
public:
    // Compares two rows by their AddRow numbers.
    using RowLess = std::function<bool(int rowA, int rowB)>;
    static constexpr QRgb kSortedBackground = qRgb(247, 247, 247);

    explicit CSortableListCtrl(QWidget* parent = nullptr);

    // The columns, left-aligned: each title with its width in pixels.
    void setColumns(const std::vector<std::pair<QString, int>>& columns);
    // The icon of the rows whose first text begins with `letter`.
    void setIconForLetter(QChar letter, const QIcon& icon);
    // Appends a row; returns its number (0 for the first row added, and so on).
    int AddRow(const QStringList& texts);
    // Sorting by `column` first sorts by `preColumn`, in the same direction.
    void SetPreSort(int column, int preColumn);
    // Sorting by `column` compares rows with `less` instead of comparing their texts.
    void setColumnOrder(int column, RowLess less);
    void SortBy(int column, bool ascending);

    [[nodiscard]] int sortedColumn() const { return sortColumn_; }  // -1 before any sort
    [[nodiscard]] bool sortedAscending() const { return ascending_; }
    // The AddRow number of the row shown at `position` (0 the top row).
    [[nodiscard]] int rowAt(int position) const;
    [[nodiscard]] QString textAt(int position, int column) const;
    [[nodiscard]] CSortArrowHeaderCtrl* arrowHeader() const { return header_; }

private:
    void onHeaderClicked(int column);
    void sortRows(int column, bool ascending);
    [[nodiscard]] bool rowLess(const QTreeWidgetItem* a, const QTreeWidgetItem* b,
                               int column) const;

    CSortArrowHeaderCtrl* header_;
    int sortColumn_ = -1;
    bool ascending_ = true;
    std::map<int, int> preSort_;
    std::map<int, RowLess> orders_;
    QMap<QChar, QIcon> icons_;
    int rows_ = 0;
};

}  // namespace velkaro::ui
