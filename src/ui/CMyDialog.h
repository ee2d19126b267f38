#pragma once

#include <QDialog>
#include <QPoint>

#include "ui/ControlToolTips.h"
#include "ui/WindowFader.h"

namespace velkaro::ui {

// The base of every dialog: tooltips for its numbered controls from the string table,
// an optional placement offset from where it would open, and the fade while dragged.
// Subclasses build their controls in their constructor; the base finishes the
// initialisation when the dialog is first shown.
class CMyDialog : public QDialog {
    Q_OBJECT
public:
    CMyDialog(int dialogId, QWidget* owner);

    [[nodiscard]] int dialogId() const { return dialogId_; }
    // Before the dialog is shown.
    void setPlacementOffset(int dx, int dy) { offset_ = QPoint(dx, dy); }
    void applyFadeEffect();
    void removeFadeEffect();
    [[nodiscard]] WindowFader& fader() { return fader_; }
    [[nodiscard]] ControlToolTips& toolTips() { return toolTips_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Called once, at the first show, after the base's own initialisation.
    virtual void initialiseDialog() {}

private:
    int dialogId_;
    QPoint offset_;
    bool initialised_ = false;
    ControlToolTips toolTips_;
    WindowFader fader_;
};

}  // namespace velkaro::ui
