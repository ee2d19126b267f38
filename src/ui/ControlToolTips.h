#pragma once

#include <QObject>
#include <QWidget>

namespace velkaro::ui {

// Gives every numbered control below a window the tooltip of the same number from the
// string table, shown at once and for 30 seconds, and only while tooltips are switched on
// (checked at every tooltip, so a change takes effect in every open window).
class ControlToolTips final : public QObject {
    Q_OBJECT
public:
    explicit ControlToolTips(QWidget* window);
    // Looks at the window's controls again (after controls were added).
    void attach();
    // The tooltip text of a control number, as shown (word-wrapped), or empty.
    static QString textFor(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
};

}  // namespace velkaro::ui
