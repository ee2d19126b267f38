#pragma once

#include <QListWidget>

namespace velkaro {

// The Host List dialog's list: one item selectable, reordered by dragging an item onto
// another. The box moves nothing itself; it asks for the move, and the dialog moves the
// entry in its working copy and shows the list again, so items and entries never part.
class HostListBox final : public QListWidget {
    Q_OBJECT
public:
    explicit HostListBox(QWidget* parent);

signals:
    // The current item was dropped on the item at row `onto` (-1 outside the items).
    void moveRequested(int from, int onto);
    void deletePressed();

protected:
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace velkaro
