#pragma once

#include <QString>

#include "base/TrayNotices.h"

namespace velkaro::ui {

// Balloons for desktops that have no tray (GNOME without an extension): the desktop's
// notification service, org.freedesktop.Notifications on the session bus. Sending does
// not wait for the service.
class DesktopNotifications {
public:
    // False when there is no session bus to send to.
    bool show(const QString& title, const QString& text, BalloonIcon icon, int timeoutMs);
};

}  // namespace velkaro::ui
