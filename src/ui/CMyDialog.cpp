/*
 * Finishes a dialog at its first show: fade, placement offset, tooltips, then the subclass's
 * initialiseDialog(). Later shows skip all this.
 */
#include "ui/CMyDialog.h"

#include <QShowEvent>

namespace velkaro::ui {
namespace {
constexpr int kFadeMin = 128;
constexpr int kFadeMax = 255;
constexpr int kFadeStepMs = 10;
}  // namespace

CMyDialog::CMyDialog(int dialogId, QWidget* owner)
    : QDialog(owner), dialogId_(dialogId), toolTips_(this), fader_(this) {}

void CMyDialog::applyFadeEffect() {
    if (!fader_.layered()) {
        fader_.apply(kFadeMin, kFadeMax, kFadeStepMs);
    }
}

void CMyDialog::removeFadeEffect() {
    fader_.remove();
}

void CMyDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (initialised_) {
        return;
    }
    initialised_ = true;
    fader_.apply(kFadeMin, kFadeMax, kFadeStepMs);
    // QDialog::showEvent() may place the dialog over its owner, so the offset is added after that
    // call.
    if (parentWidget() != nullptr && !offset_.isNull()) {
        move(pos() + offset_);
    }
    toolTips_.attach();
    initialiseDialog();
}

}  // namespace velkaro::ui
