#pragma once

#include <QListWidget>

namespace velkaro {

// The Host List dialog's list: one item selectable, reordered by dragging an item onto
// another. The box moves nothing itself; it asks for the move, and the dialog moves the
// entry in its working copy and shows the list again, so items and entries never part.
// A drag carries the row of its item and the process it came from, so only the box's own
// items are taken.
class HostListBox final : public QListWidget {
    Q_OBJECT
public:
    static constexpr const char* kRowFormat = "application/x-velkaro-host-row";

    explicit HostListBox(QWidget* parent);

signals:
    // The item at row `from` was dropped on the item at row `onto` (-1 outside the items).
    void moveRequested(int from, int onto);
    void deletePressed();

protected:
    [[nodiscard]] QStringList mimeTypes() const override;
    [[nodiscard]] QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The row a drag of this box carries, or -1 for any other drag.
    [[nodiscard]] static int draggedRow(const QMimeData* data);
    // A drag over the box is taken as a move when it is one of the box's own.
    static void takeOwnDrag(QDragMoveEvent* event);
};

}  // namespace velkaro
