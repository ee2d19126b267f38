#pragma once

#include <QIcon>
#include <QRect>
#include <QString>
#include <functional>

#include "base/TrayNotices.h"

class QMenu;

namespace velkaro::ui {

// What the tray icon needs of the desktop: one implementation on QSystemTrayIcon, and a
// fake for tests on platforms without a tray.
class TrayBackend {
public:
    enum class Activation { Trigger, DoubleClick, Context, Middle };

    virtual ~TrayBackend() = default;
    [[nodiscard]] virtual bool isAvailable() const = 0;
    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual void setVisible(bool visible) = 0;
    [[nodiscard]] virtual bool isVisible() const = 0;
    virtual void showMessage(const QString& title, const QString& text, BalloonIcon icon,
                             int timeoutMs) = 0;
    virtual void setContextMenu(QMenu* menu) = 0;
    // The icon's place on the screen, or an empty rectangle when unknown.
    [[nodiscard]] virtual QRect geometry() const = 0;

    void setActivationHandler(std::function<void(Activation)> handler) {
        handler_ = std::move(handler);
    }

protected:
    void activated(Activation how) const {
        if (handler_) {
            handler_(how);
        }
    }

private:
    std::function<void(Activation)> handler_;
};

}  // namespace velkaro::ui
