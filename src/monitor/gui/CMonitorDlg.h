#pragma once

#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "monitor/MonitorView.h"
#include "monitor/gui/MainWindowStore.h"
#include "monitor/gui/MonitorDlgControls.h"
#include "ui/CMyDialog.h"
#include "ui/GuiThreadCall.h"

class QAction;

namespace velkaro {

namespace ui {
class CSystemTray;
}

// The main window (dialog 102): the connection controls, the instance boxes, every value
// of the connected host and the Top 10. The monitoring threads reach it only through
// MonitorView, whose calls are carried onto the GUI thread. Minimising, and closing
// unless XButtonQuit is set, hide it in the tray; where the desktop has no tray it
// minimises into the task bar instead, so it can always be reached.
class CMonitorDlg final : public ui::CMyDialog, public MonitorView {
    Q_OBJECT
public:
    CMonitorDlg(MainWindowStore& store, ui::CSystemTray& tray, bool startIconized);
    ~CMonitorDlg() override;

    // The start: placement, history, tray icon, and showing the window (or not, when it
    // starts hidden in the tray).
    void open();
    // How long a start with "/i" waits for a tray to appear before the window opens
    // minimised in the task bar instead (once a second); before open().
    void setTrayWaitSeconds(int seconds);
    static constexpr int kTrayWaitSeconds = 15;
    // The program is ending: blocking calls from workers return at once from now on.
    void beginClose();
    // Saves placement and tray state (the destruction steps); done once.
    void savePlacement();

    // Commands of the menus, the tray and the accelerators.
    void runCommand(int command);
    // A command with a handler is enabled; the others (their dialogs are not part of
    // this window) stay disabled.
    void setCommandHandler(int command, std::function<void()> handler);
    [[nodiscard]] bool commandEnabled(int command) const;
    // Brings a shown or minimised window to the front; a window hidden in the tray stays.
    // Returns whether it was brought up.
    bool bringToFront();
    // A window hidden in a tray that has gone away (the tray program ended) comes back
    // minimised into the task bar; checked every few seconds while hidden.
    void ensureReachable();

    // The host goes into the host box and is connected to as if typed there and Connect
    // pressed; false (and nothing changes) while Connect is disabled, as it is while a
    // connection is being set up.
    bool connectTo(const QString& host);

    void loadHistory();
    void saveHistory();
    [[nodiscard]] std::vector<std::string> historyItems() const;

    [[nodiscard]] const MonitorDlgControls& controls() const { return c_; }
    [[nodiscard]] QMenu* trayMenu() const { return trayMenu_; }

    // MonitorView
    void showStatus(const std::string& text) override;
    void setConnectEnabled(bool enabled) override;
    void showHostText(const std::string& text) override;
    void clearDisplay() override;
    void showInstanceBox(InstanceBox box, const BoxContents& contents) override;
    void showTop10Box(const BoxContents& contents) override;
    void enableDisplay(const DisplayEnabling& enabling) override;
    void showHostInformation(const HostInformationTexts& texts) override;
    void showCountdown(const std::string& text) override;
    void presentSample(const SamplePresentation& sample) override;
    void rememberHost(const std::string& host) override;
    [[nodiscard]] bool iconized() const override { return iconized_.load(); }
    void post(std::function<void()> task) override;

signals:
    void connectRequested(const QString& host);
    void instanceSelected(int box, int row);  // box: an InstanceBox
    void top10Selected(int row);
    // Exit, or the close button with XButtonQuit: the program ends.
    void exitRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override {}

private:
    void buildMenus();
    void buildAccelerators();
    // Enables the commands for what is on screen now; done at every change as well as
    // when a menu opens, since a tray drawn by the desktop (StatusNotifier) may show the
    // menu without asking first.
    void updateCommandStates();
    void minimize();
    void maximize();
    void placeAtStart(const WindowPlacement& placement);
    // Keeps where the frame is before the window hides: a hidden window's frame is gone.
    void rememberFrameCorner();
    void hideAtStart();
    void waitForTrayThenHide(int attemptsLeft);
    void onConnectClicked();
    void insertHistoryItem(const QString& host);
    void fillBox(QComboBox* box, const BoxContents& contents);
    void setDisplayText(int id, const std::string& text);
    [[nodiscard]] bool trayUsable() const;
    // Shown and not minimised; minimised in the task bar. Neither: hidden in the tray.
    [[nodiscard]] bool shownOnScreen() const;
    [[nodiscard]] bool inTaskBar() const;
    [[nodiscard]] QComboBox* boxOf(InstanceBox box) const;

    MainWindowStore& store_;
    ui::CSystemTray& tray_;
    bool startIconized_;
    MonitorDlgControls c_;
    ui::GuiThreadCall gui_;
    std::atomic<bool> iconized_{false};
    bool placementSaved_ = false;
    bool everShown_ = false;
    int trayWaitSeconds_ = kTrayWaitSeconds;
    // Where the window's frame was when it was last hidden (tray, or the end of the run).
    QPoint lastFrameCorner_;
    WindowPlacement openedAt_;
    bool exiting_ = false;
    QMenu* trayMenu_ = nullptr;
    QTimer trayWatch_;
    std::map<int, std::vector<QAction*>> actions_;
    std::map<int, std::function<void()>> handlers_;
};

}  // namespace velkaro
