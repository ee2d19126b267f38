/*
 * A list box whose rows are dragged to request a new order, without reordering them itself. A drag
 * carries the process id and the row number; the drag and drop handlers accept it only if
 * draggedRow() can read both and the process is this one. A drop then emits moveRequested() and
 * leaves the change to the receiver.
 */
#include "hosts/gui/HostListBox.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace velkaro {

HostListBox::HostListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

QStringList HostListBox::mimeTypes() const {
    return {QString::fromLatin1(kRowFormat)};
}

QMimeData* HostListBox::mimeData(const QList<QListWidgetItem*>& items) const {
    // Returning null means Qt starts no drag.
    if (items.size() != 1) {
        return nullptr;
    }
    auto* data = new QMimeData;
    // Row 3 in process 4242 travels as "4242 3".
    data->setData(QString::fromLatin1(kRowFormat), QStringLiteral("%1 %2")
                                                       .arg(QCoreApplication::applicationPid())
                                                       .arg(row(items.front()))
                                                       .toLatin1());
    return data;
}

int HostListBox::draggedRow(const QMimeData* data) {
    if (data == nullptr || !data->hasFormat(QString::fromLatin1(kRowFormat))) {
        return -1;
    }
    const QList<QByteArray> parts = data->data(QString::fromLatin1(kRowFormat)).split(' ');
    bool pidOk = false;
    bool rowOk = false;
    // value() gives an empty array for a missing part, so the conversion fails and the result is
    // -1. A row from another running copy of the program fails the process test, as its number
    // would mean nothing here.
    const qint64 pid = parts.value(0).toLongLong(&pidOk);
    const int row = parts.value(1).toInt(&rowOk);
    return pidOk && rowOk && pid == QCoreApplication::applicationPid() ? row : -1;
}

void HostListBox::takeOwnDrag(QDragMoveEvent* event) {
    if (draggedRow(event->mimeData()) < 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void HostListBox::dragEnterEvent(QDragEnterEvent* event) {
    takeOwnDrag(event);
}

void HostListBox::dragMoveEvent(QDragMoveEvent* event) {
    QListWidget::dragMoveEvent(event);  // scrolling and the drop indicator
    // Comes after the base class, which makes its own choice to accept or ignore, so that this
    // decision is the one that stands.
    takeOwnDrag(event);
}

void HostListBox::dropEvent(QDropEvent* event) {
    const int from = draggedRow(event->mimeData());
    if (from < 0) {
        event->ignore();
        return;
    }
    const QModelIndex onto = indexAt(event->position().toPoint());
    // The drag itself must not move or remove an item: the dialog shows the list again.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // The base class's dropEvent() is not called, so its closing steps are done here. They come
    // before the signal, whose receiver may rebuild the list.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    // A drop below the last item hits no row and is sent as -1.
    emit moveRequested(from, onto.isValid() ? onto.row() : -1);
}

void HostListBox::keyPressEvent(QKeyEvent* event) {
    // Delete is consumed here; other keys, such as the arrows, keep their usual list behaviour.
    if (event->key() == Qt::Key_Delete) {
        emit deletePressed();
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace velkaro
