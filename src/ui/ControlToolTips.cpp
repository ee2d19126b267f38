/*
 * Puts string table texts on a window's numbered controls and shows them through an event filter.
 * attach() sets the texts and installs the filter; eventFilter() then handles each tooltip event
 * and asks DialogSwitches whether to show it.
 */
#include "ui/ControlToolTips.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

#include "resources/StringTable.h"
#include "ui/ControlId.h"
#include "ui/DialogSwitches.h"

namespace velkaro::ui {
namespace {
constexpr int kPopDownMs = 30000;
}

ControlToolTips::ControlToolTips(QWidget* window) : QObject(window), window_(window) {}

QString ControlToolTips::textFor(int id) {
    const auto text = res::stringResource(id);
    if (!text) {
        return {};
    }
    // Rich text makes the tooltip wrap instead of running across the screen.
    QString html = QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()))
                       .toHtmlEscaped()
                       .replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<p>%1</p>").arg(html);
}

void ControlToolTips::attach() {
    for (QWidget* child : window_->findChildren<QWidget*>()) {
        const int id = controlIdOf(child);
        if (id == 0) {
            continue;
        }
        const QString text = textFor(id);
        if (text.isEmpty()) {
            continue;
        }
        child->setToolTip(text);
        child->removeEventFilter(this);
        child->installEventFilter(this);
        // The edit part of an editable box counts as the box.
        for (QWidget* part : child->findChildren<QWidget*>()) {
            // Parts with a number of their own are left to the outer loop, which gives them their
            // own text.
            if (controlIdOf(part) == 0) {
                part->setToolTip(text);
                part->removeEventFilter(this);
                part->installEventFilter(this);
            }
        }
    }
}

bool ControlToolTips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) {
        return false;
    }
    if (!DialogSwitches::toolTipsActive()) {
        QToolTip::hideText();
        event->ignore();
        // Returning true keeps the event from the widget, whose own handling would show the
        // tooltip despite the switch.
        return true;
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    // Shown here rather than by the widget so that the display time can be set; moving the mouse
    // out of the widget's rectangle hides it.
    QToolTip::showText(help->globalPos(), widget->toolTip(), widget, widget->rect(), kPopDownMs);
    return true;
}

}  // namespace velkaro::ui
