/*
 * Carries the tray operations over to one QSystemTrayIcon. Most methods pass their arguments
 * straight on; the constructor and showMessage() translate between Qt's enums and those of the
 * interface, so callers need not know Qt's. Clicks travel the other way, from the icon's signal
 * through the base class to the handler, if one is set.
 */
#include "ui/QtTrayBackend.h"

namespace velkaro::ui {

QtTrayBackend::QtTrayBackend() {
    // The backend is no QObject, so the icon serves as context as well as sender, and the
    // connection ends with it.
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         switch (reason) {
                             case QSystemTrayIcon::Trigger:
                                 // This is the inherited method that calls the handler, not the
                                 // icon's signal of the same name.
                                 activated(Activation::Trigger);
                                 break;
                             case QSystemTrayIcon::DoubleClick:
                                 activated(Activation::DoubleClick);
                                 break;
                             case QSystemTrayIcon::Context:
                                 activated(Activation::Context);
                                 break;
                             case QSystemTrayIcon::MiddleClick:
                                 activated(Activation::Middle);
                                 break;
                             // A reason without a counterpart in Activation never reaches the
                             // handler.
                             default:
                                 break;
                         }
                     });
}

bool QtTrayBackend::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}
void QtTrayBackend::setIcon(const QIcon& icon) {
    icon_.setIcon(icon);
}
void QtTrayBackend::setToolTip(const QString& text) {
    icon_.setToolTip(text);
}
void QtTrayBackend::setVisible(bool visible) {
    icon_.setVisible(visible);
}
bool QtTrayBackend::isVisible() const {
    return icon_.isVisible();
}

void QtTrayBackend::showMessage(const QString& title, const QString& text, BalloonIcon icon,
                                int timeoutMs) {
    // This start value also serves BalloonIcon::None, whose case changes nothing.
    QSystemTrayIcon::MessageIcon kind = QSystemTrayIcon::NoIcon;
    switch (icon) {
        case BalloonIcon::Information:
            kind = QSystemTrayIcon::Information;
            break;
        case BalloonIcon::Warning:
            kind = QSystemTrayIcon::Warning;
            break;
        case BalloonIcon::Error:
            kind = QSystemTrayIcon::Critical;
            break;
        case BalloonIcon::None:
            break;
    }
    // The timeout is only a hint to Qt; the desktop may keep the message for a different time.
    icon_.showMessage(title, text, kind, timeoutMs);
}

// The icon does not take ownership of the menu, so the caller has to keep it alive while it is set
// and delete it afterwards.
void QtTrayBackend::setContextMenu(QMenu* menu) {
    icon_.setContextMenu(menu);
}
QRect QtTrayBackend::geometry() const {
    return icon_.geometry();
}

}  // namespace velkaro::ui
