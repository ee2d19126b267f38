/*
 * Sends a balloon as a Notify call to the desktop's notification service over the session bus.
 */
#include "ui/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace velkaro::ui {
namespace {

// The names come from the freedesktop icon naming standard, so the desktop's own theme supplies
// the pictures.
QString iconName(BalloonIcon icon) {
    switch (icon) {
        case BalloonIcon::Information:
            return QStringLiteral("dialog-information");
        case BalloonIcon::Warning:
            return QStringLiteral("dialog-warning");
        case BalloonIcon::Error:
            return QStringLiteral("dialog-error");
        case BalloonIcon::None:
            break;
    }
    return {};
}

}  // namespace

bool DesktopNotifications::show(const QString& title, const QString& text, BalloonIcon icon,
                                int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The body may be read as markup: a name with "<" or "&" must show as typed.
    notify << QStringLiteral("Velkaro") << 0U << iconName(icon) << title << text.toHtmlEscaped()
           << QStringList() << QVariantMap() << timeoutMs;
    // True means the message was queued for sending, not that a balloon appeared.
    return bus.send(notify);
}

}  // namespace velkaro::ui
