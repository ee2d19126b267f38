#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/TrayNotices.h"
#include "ui/DesktopNotifications.h"
#include "ui/TrayBackend.h"

class QMenu;
class QWidget;

namespace velkaro::ui {

// The program's icon in the desktop's tray: tooltip, balloons (desktop notifications),
// flashing through icon frames, the tray menu with its default command on a click, and
// hiding the main window into the tray and back. The TrayNotices calls may come from
// any thread; they are carried out on the tray's (GUI) thread. Where the desktop has no
// tray, balloons go to its notification service and nothing flashes.
class CSystemTray final : public QObject, public TrayNotices {
    Q_OBJECT
public:
    static constexpr std::size_t kTooltipMax = 127;
    static constexpr std::size_t kBalloonTextMax = 255;
    static constexpr std::size_t kBalloonTitleMax = 63;

    explicit CSystemTray(std::unique_ptr<TrayBackend> backend);
    ~CSystemTray() override;

    // Whether the desktop has a tray now.
    [[nodiscard]] bool available() const { return backend_->isAvailable(); }
    // Shows the icon (unless hidden) with its tooltip; false when no tray exists yet (the
    // icon then appears by itself once a tray starts).
    bool create(const std::string& tooltip, const QIcon& icon, bool hidden);
    void removeIcon();
    void setIcon(const QIcon& icon);
    void setTooltipText(const std::string& text);
    [[nodiscard]] QString tooltipText() const { return tooltip_; }
    void showBalloonNow(const std::string& text, const std::string& title, BalloonIcon icon,
                        int timeoutSeconds);

    // Animation through frames.
    void setIconList(std::vector<QIcon> frames);
    void animate(int delayMs, int durationSeconds);
    void stepAnimation();
    void stopAnimation();
    [[nodiscard]] bool animating() const { return animationTimer_.isActive(); }
    [[nodiscard]] int frameIndex() const { return frameIndex_; }
    // One timer tick; the clock is the whole milliseconds since animate() (tests pass it).
    void animationTick(qint64 elapsedMs);

    // The tray menu and what runs its commands.
    void setMenu(QMenu* menu, std::function<void(int command)> runCommand);
    // The command a click on the icon runs, shown in bold in the menu.
    void setMenuDefaultItem(int command);
    [[nodiscard]] int menuDefaultItem() const { return defaultCommand_; }

    void minimiseToTray(QWidget* window);
    void maximiseFromTray(QWidget* window);
    [[nodiscard]] QRect trayIconRect() const;

    // TrayNotices, from any thread.
    void setTooltip(const std::string& text) override;
    void showBalloon(const std::string& text, const std::string& title, BalloonIcon icon,
                     int timeoutSeconds) override;
    void flash(int durationSeconds) override;
    void showLoad(int cpuPercent, int memoryPercent) override;
    void showNoLoad() override;

    // The same on the tray's thread.
    void showLoadNow(int cpuPercent, int memoryPercent);
    void showNoLoadNow();
    // What the icon shows now.
    [[nodiscard]] TrayIconKind shownKind() const {
        return trayIconKind(animating(), load_.has_value());
    }

    [[nodiscard]] TrayBackend& backend() { return *backend_; }

private:
    void onActivated(TrayBackend::Activation how);
    void onGuiThread(std::function<void()> task);
    void markDefaultItem();
    // Shows the icon that is due, unless the flashing owns the icon now.
    void showDueIcon();

    std::unique_ptr<TrayBackend> backend_;
    DesktopNotifications notifications_;
    QString tooltip_;
    QIcon icon_;
    std::optional<std::pair<int, int>> load_;  // CPU and memory, while a host's load is shown
    QIcon loadIcon_;
    bool removed_ = false;
    std::vector<QIcon> frames_;
    int frameIndex_ = 0;
    int durationSeconds_ = 0;
    QTimer animationTimer_;
    QElapsedTimer animationStart_;
    QPointer<QMenu> menu_;
    std::function<void(int)> runCommand_;
    int defaultCommand_ = 0;
    QElapsedTimer lastDefaultRun_;
};

// The ten frames of the flashing icon: 211 to 216 and back.
std::vector<QIcon> flashFrames();

}  // namespace velkaro::ui
