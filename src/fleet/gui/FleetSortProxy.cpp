#include "fleet/gui/FleetSortProxy.h"

#include <QColor>

#include "fleet/gui/FleetTableModel.h"
#include "ui/CSortableListCtrl.h"

namespace velkaro {
namespace {

// The run of digits, or of other characters, that starts at `at`.
QStringView runAt(const QString& text, qsizetype at) {
    const bool digits = text.at(at).isDigit();
    qsizetype end = at;
    while (end < text.size() && text.at(end).isDigit() == digits) {
        ++end;
    }
    return QStringView(text).mid(at, end - at);
}

// Two runs of digits by their value, of any length: without leading zeros, the longer
// run is the larger number, and runs of one length compare digit by digit.
int compareDigits(QStringView x, QStringView y) {
    while (x.size() > 1 && x.front() == QLatin1Char('0')) {
        x = x.mid(1);
    }
    while (y.size() > 1 && y.front() == QLatin1Char('0')) {
        y = y.mid(1);
    }
    if (x.size() != y.size()) {
        return x.size() < y.size() ? -1 : 1;
    }
    return x.compare(y);
}

}  // namespace

int compareNumberedTexts(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const QStringView x = runAt(a, i);
        const QStringView y = runAt(b, j);
        const bool numbers = x.front().isDigit() && y.front().isDigit();
        const int order = numbers ? compareDigits(x, y) : x.compare(y, Qt::CaseInsensitive);
        if (order != 0) {
            return order < 0 ? -1 : 1;
        }
        i += x.size();
        j += y.size();
    }
    const qsizetype restA = a.size() - i;
    const qsizetype restB = b.size() - j;
    return restA == restB ? 0 : (restA < restB ? -1 : 1);
}

FleetSortProxy::FleetSortProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(FleetTableModel::kSortRole);
    setDynamicSortFilter(true);
}

QVariant FleetSortProxy::data(const QModelIndex& index, int role) const {
    if (role == Qt::BackgroundRole && index.column() == sortColumn()) {
        return QColor(ui::CSortableListCtrl::kSortedBackground);
    }
    return QSortFilterProxyModel::data(index, role);
}

bool FleetSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    if (a.typeId() == QMetaType::QString) {
        return compareNumberedTexts(a.toString(), b.toString()) < 0;
    }
    return a.toLongLong() < b.toLongLong();
}

}  // namespace velkaro
