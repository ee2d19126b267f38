/*
 * Draws a label's text shortened to fit, working out the cut anew at each paint.
 */
#include "ui/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace velkaro::ui {

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

// Replaces QLabel's painting entirely, so rich text is drawn as plain characters.
void ElidedLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

}  // namespace velkaro::ui
