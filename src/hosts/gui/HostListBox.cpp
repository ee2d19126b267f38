#include "hosts/gui/HostListBox.h"

#include <QDropEvent>
#include <QKeyEvent>

namespace velkaro {

HostListBox::HostListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
}

void HostListBox::dropEvent(QDropEvent* event) {
    const QModelIndex onto = indexAt(event->position().toPoint());
    // The drag itself must not move or remove an item: the dialog rebuilds the list.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    emit moveRequested(currentRow(), onto.isValid() ? onto.row() : -1);
}

void HostListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        emit deletePressed();
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace velkaro
