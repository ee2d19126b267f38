/*
 * Declares a tray backend that holds its QSystemTrayIcon as a member, so the icon lives exactly as
 * long as the backend.
 */
#pragma once

#include <QSystemTrayIcon>

#include "ui/TrayBackend.h"

namespace velkaro::ui {

// The desktop's tray through QSystemTrayIcon; balloons become desktop notifications.
class QtTrayBackend final : public TrayBackend {
public:
    QtTrayBackend();
    [[nodiscard]] bool isAvailable() const override;
    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    void setVisible(bool visible) override;
    [[nodiscard]] bool isVisible() const override;
    void showMessage(const QString& title, const QString& text, BalloonIcon icon,
                     int timeoutMs) override;
    void setContextMenu(QMenu* menu) override;
    [[nodiscard]] QRect geometry() const override;
    // The reference must not outlive the backend. Changes made through it show in isVisible() and
    // geometry(), which ask the same icon.
    [[nodiscard]] QSystemTrayIcon& icon() { return icon_; }

private:
    QSystemTrayIcon icon_;
};

}  // namespace velkaro::ui
