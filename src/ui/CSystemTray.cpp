/*
 * Chooses which icon the tray shows and turns flashing, balloons and clicks into calls on a
 * TrayBackend. The program's icon and the load icon are kept here while frames flash, and
 * showDueIcon() picks between them from the timer and load_, so both must be up to date before it
 * is called. The TrayNotices calls go through onGuiThread(), which queues them when they come from
 * another thread; the other methods work on the members directly and belong on the tray's thread.
 * create() shows the icon, removeIcon() hides it, and a later create() can bring it back.
 */
#include "ui/CSystemTray.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMetaObject>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include "platform/text/Utf8Cut.h"
#include "resources/Icons.h"
#include "ui/TrayLoadIcon.h"

namespace velkaro::ui {
namespace {
constexpr int kFlashDelayMs = 100;

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

std::vector<QIcon> flashFrames() {
    std::vector<QIcon> frames;
    for (int id : {211, 212, 213, 214, 215, 216, 215, 214, 213, 212}) {
        frames.push_back(res::loadIcon(id));
    }
    return frames;
}

CSystemTray::CSystemTray(std::unique_ptr<TrayBackend> backend) : backend_(std::move(backend)) {
    backend_->setActivationHandler([this](TrayBackend::Activation how) { onActivated(how); });
    connect(&animationTimer_, &QTimer::timeout, this,
            [this] { animationTick(animationStart_.elapsed()); });
}

CSystemTray::~CSystemTray() {
    // The handler captures this, so it is cleared before the members go away.
    backend_->setActivationHandler({});
    removeIcon();
}

bool CSystemTray::create(const std::string& tooltip, const QIcon& icon, bool hidden) {
    removed_ = false;
    icon_ = icon;
    backend_->setIcon(icon);
    setTooltipText(tooltip);
    backend_->setVisible(!hidden);
    return backend_->isAvailable();
}

void CSystemTray::removeIcon() {
    // Makes a second removal do nothing, as when the destructor follows an explicit removeIcon();
    // create() resets the flag.
    if (removed_) {
        return;
    }
    removed_ = true;
    // The timer is stopped directly, not by stopAnimation(), because an icon about to be hidden
    // needs no due icon put back.
    animationTimer_.stop();
    backend_->setVisible(false);
}

void CSystemTray::setIcon(const QIcon& icon) {
    icon_ = icon;
    showDueIcon();
}

void CSystemTray::showDueIcon() {
    switch (shownKind()) {
        case TrayIconKind::Flashing:
            return;  // the frames go on; the due icon comes back when they end
        case TrayIconKind::Program:
            backend_->setIcon(icon_);
            return;
        case TrayIconKind::Load:
            backend_->setIcon(loadIcon_);
            return;
    }
}

void CSystemTray::showLoadNow(int cpuPercent, int memoryPercent) {
    const std::pair<int, int> load{cpuPercent, memoryPercent};
    if (load_ == load) {
        return;  // a tray redraws on every new icon; the same bars need none
    }
    load_ = load;
    // Kept even while frames flash, so that stopAnimation() can show the latest load.
    loadIcon_ = loadIcon(cpuPercent, memoryPercent);
    showDueIcon();
}

void CSystemTray::showNoLoadNow() {
    if (!load_) {
        return;
    }
    load_.reset();
    showDueIcon();
}

void CSystemTray::setTooltipText(const std::string& text) {
    // The cut is made on the UTF-8 text before conversion, and tooltipText() returns the shortened
    // text.
    tooltip_ = fromUtf8(cutUtf8(text, kTooltipMax));
    backend_->setToolTip(tooltip_);
}

void CSystemTray::showBalloonNow(const std::string& text, const std::string& title,
                                 BalloonIcon icon, int timeoutSeconds) {
    const QString cutTitle = fromUtf8(cutUtf8(title, kBalloonTitleMax));
    const QString cutText = fromUtf8(cutUtf8(text, kBalloonTextMax));
    if (!backend_->isAvailable()) {
        notifications_.show(cutTitle, cutText, icon, timeoutSeconds * 1000);
        return;
    }
    backend_->showMessage(cutTitle, cutText, icon, timeoutSeconds * 1000);
}

void CSystemTray::setIconList(std::vector<QIcon> frames) {
    frames_ = std::move(frames);
}

// Starts the flashing from frame 0 with a fresh clock, ending a running one first. A duration of 0
// or less runs until stopAnimation() or removeIcon().
void CSystemTray::animate(int delayMs, int durationSeconds) {
    if (animationTimer_.isActive()) {
        stopAnimation();
    }
    frameIndex_ = 0;
    durationSeconds_ = durationSeconds;
    animationStart_.start();
    animationTimer_.start(delayMs);
}

void CSystemTray::animationTick(qint64 elapsedMs) {
    // Whole seconds are compared, so a duration of 3 still steps at 3999 ms and ends at the first
    // tick from 4000 ms on.
    if (durationSeconds_ > 0 && elapsedMs / 1000 > durationSeconds_) {
        stopAnimation();
        return;
    }
    stepAnimation();
}

void CSystemTray::stepAnimation() {
    if (frames_.empty()) {
        return;
    }
    // The index moves before the frame is shown: after animate() the first tick shows frame 1, and
    // with ten frames, frame 0 appears at the tenth tick. The modulo also keeps the index in range
    // if setIconList() put in a shorter list meanwhile.
    frameIndex_ = (frameIndex_ + 1) % static_cast<int>(frames_.size());
    backend_->setIcon(frames_[static_cast<std::size_t>(frameIndex_)]);
}

void CSystemTray::stopAnimation() {
    // The timer must stop first, since shownKind() reports flashing while it is active and
    // showDueIcon() would then change nothing.
    animationTimer_.stop();
    showDueIcon();
}

void CSystemTray::setMenu(QMenu* menu, std::function<void(int)> runCommand) {
    menu_ = menu;
    runCommand_ = std::move(runCommand);
    backend_->setContextMenu(menu);
    markDefaultItem();
}

void CSystemTray::setMenuDefaultItem(int command) {
    defaultCommand_ = command;
    markDefaultItem();
}

// Called when either the menu or the default command changes, so the two can be set in any order.
// Only the menu's own actions are looked at, not those of submenus; items added later are marked
// at the next call.
void CSystemTray::markDefaultItem() {
    // The QPointer turns null when the menu is deleted elsewhere.
    if (!menu_) {
        return;
    }
    QAction* defaultAction = nullptr;
    for (QAction* action : menu_->actions()) {
        const bool isDefault = !action->isSeparator() && action->data().toInt() == defaultCommand_;
        // Styles differ in whether they mark the menu's default action; the font does it
        // in every style.
        QFont font = action->font();
        font.setBold(isDefault);
        action->setFont(font);
        if (isDefault) {
            defaultAction = action;
        }
    }
    // With no match this passes nullptr, which clears an earlier default action.
    menu_->setDefaultAction(defaultAction);
}

void CSystemTray::onActivated(TrayBackend::Activation how) {
    if (how != TrayBackend::Activation::Trigger && how != TrayBackend::Activation::DoubleClick) {
        return;
    }
    // Trays that report double clicks report its first click as a single click, which
    // already ran the default command.
    if (how == TrayBackend::Activation::DoubleClick && lastDefaultRun_.isValid() &&
        lastDefaultRun_.elapsed() <= QApplication::doubleClickInterval()) {
        return;
    }
    // Restarted before the command runs, so the interval counts from the click even if the command
    // takes long.
    lastDefaultRun_.start();
    if (runCommand_ && defaultCommand_ != 0) {
        runCommand_(defaultCommand_);
    }
}

void CSystemTray::minimiseToTray(QWidget* window) {
    // The window manager animates windows as it sees fit; the window simply leaves the
    // screen and the task bar.
    window->hide();
}

void CSystemTray::maximiseFromTray(QWidget* window) {
    // Only the minimised bit is cleared, so a window that was maximised comes back maximised.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

QRect CSystemTray::trayIconRect() const {
    const QRect rect = backend_->geometry();
    if (rect.isValid() && !rect.isEmpty()) {
        return rect;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    const QRect work = screen->availableGeometry();
    // Stands in for an unknown icon position with the bottom right corner of the work area. For a
    // work area of 1920 by 1080 at the origin it spans (1769, 1049) to (1919, 1079).
    return QRect(QPoint(work.right() - 150, work.bottom() - 30), work.bottomRight());
}

// Runs the task at once on the tray's own thread; from another thread it returns before the task
// has run. Tasks therefore capture their arguments by value, as references could be gone by then.
void CSystemTray::onGuiThread(std::function<void()> task) {
    if (QThread::currentThread() == thread()) {
        task();
        return;
    }
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void CSystemTray::setTooltip(const std::string& text) {
    onGuiThread([this, text] { setTooltipText(text); });
}

void CSystemTray::showBalloon(const std::string& text, const std::string& title, BalloonIcon icon,
                              int timeoutSeconds) {
    onGuiThread([this, text, title, icon, timeoutSeconds] {
        showBalloonNow(text, title, icon, timeoutSeconds);
    });
}

void CSystemTray::flash(int durationSeconds) {
    onGuiThread([this, durationSeconds] {
        // Asked inside the task, so that the backend is used on the tray's thread.
        if (!available()) {
            return;
        }
        setIconList(flashFrames());
        animate(kFlashDelayMs, durationSeconds);
    });
}

void CSystemTray::showLoad(int cpuPercent, int memoryPercent) {
    onGuiThread([this, cpuPercent, memoryPercent] { showLoadNow(cpuPercent, memoryPercent); });
}

void CSystemTray::showNoLoad() {
    onGuiThread([this] { showNoLoadNow(); });
}

}  // namespace velkaro::ui
