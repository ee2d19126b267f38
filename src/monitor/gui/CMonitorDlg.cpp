/*
 * Drives the main window: it turns clicks and selections into signals, writes what the monitoring
 * threads deliver into labels and boxes, and moves the window between screen, task bar and tray.
 * Calls from those threads go through gui_, so widgets are touched on the GUI thread. iconized_
 * records whether the window is meant to be away, while Qt's visible and minimised states tell
 * where it really is; minimize(), maximize() and changeEvent() keep the two in step. open()
 * follows construction and any setTrayWaitSeconds(), and beginClose() has to come before a close
 * that is meant to succeed.
 */
#include "monitor/gui/CMonitorDlg.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

#include "platform/text/PrintableText.h"
#include "resources/Icons.h"
#include "resources/ResourceIds.h"
#include "ui/CSystemTray.h"
#include "ui/ElidedLabel.h"

namespace velkaro {
namespace {

constexpr int kMaxHistory = 500;
constexpr int kTrayWatchMs = 2000;

// Leaves the characters as they are. The host box uses this instead of shown(), because its text
// is connected to and saved again, and a replaced character would name another host.
QString qs(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A text from a host (its name, a process name, an instance) as a label shows it: control
// characters and bytes that are no UTF-8 appear as "?", so none can break or garble a line.
QString shown(const std::string& text) {
    return qs(printableText(text));
}

// A stored position is used only when the window would be on a screen there.
bool onSomeScreen(const QPoint& topLeft) {
    // A corner at zero or less on either axis is refused before the screens are asked, so (0, 200)
    // gives the default position. Only the top-left corner is tested; the rest of the window may
    // reach past the screen's edge.
    if (topLeft.x() <= 0 || topLeft.y() <= 0) {
        return false;
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(topLeft)) {
            return true;
        }
    }
    return false;
}

}  // namespace

CMonitorDlg::CMonitorDlg(MainWindowStore& store, ui::CSystemTray& tray, bool startIconized)
    : CMyDialog(res::kMainDialog, nullptr),
      store_(store),
      tray_(tray),
      startIconized_(startIconized),
      c_(buildMonitorDlgLayout(this)),
      gui_(this) {
    setWindowTitle(QStringLiteral("Velkaro"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(res::loadIcon(res::kMainIcon));
    buildMenus();
    buildAccelerators();

    connect(c_.connect, &QPushButton::clicked, this, &CMonitorDlg::onConnectClicked);
    // The key presses of the dropped-down list go to its view, not to this window, so Delete has
    // to be caught there by eventFilter().
    c_.hostBox->view()->installEventFilter(this);
    const std::pair<QComboBox*, InstanceBox> boxes[] = {{c_.processorBox, InstanceBox::Processor},
                                                        {c_.diskBox, InstanceBox::Disk},
                                                        {c_.networkBox, InstanceBox::Network}};
    for (const auto& [widget, kind] : boxes) {
        connect(widget, &QComboBox::currentIndexChanged, this, [this, kind = kind](int row) {
            // Qt reports row -1 when a box has no current item, which is not a choice to pass on.
            if (row >= 0) {
                emit instanceSelected(static_cast<int>(kind), row);
            }
        });
    }
    connect(c_.top10Box, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (row >= 0) {
            emit top10Selected(row);
        }
    });
    c_.top10Box->setCurrentIndex(0);
    trayWatch_.setInterval(kTrayWatchMs);
    connect(&trayWatch_, &QTimer::timeout, this, &CMonitorDlg::ensureReachable);
    clearDisplay();
}

// Closing gui_ comes first so that no worker stays blocked on this window while it goes away.
// savePlacement() does nothing if it already ran earlier in the shutdown.
CMonitorDlg::~CMonitorDlg() {
    beginClose();
    savePlacement();
}

void CMonitorDlg::open() {
    const WindowPlacement placement = store_.readPlacement();
    // Kept because a run that never shows the window has no frame to measure; savePlacement() then
    // writes this position back.
    openedAt_ = placement;
    iconized_ = startIconized_ || placement.iconized != 0;
    placeAtStart(placement);
    loadHistory();
    c_.hostBox->setEditText(QStringLiteral("localhost"));
    tray_.setMenu(trayMenu_, [this](int command) { runCommand(command); });
    // Assumes a window on screen; hideAtStart() changes the default item to the maximise command
    // when the start is iconized.
    tray_.setMenuDefaultItem(res::kCmdMinimize);
    tray_.create("Velkaro", res::loadIcon(res::kMainIcon), false);
    if (iconized_) {
        hideAtStart();
    } else {
        show();
    }
    updateCommandStates();
}

void CMonitorDlg::placeAtStart(const WindowPlacement& placement) {
    // With its size known before it is first shown, the window is placed by its frame's
    // corner, the corner savePlacement() stores.
    adjustSize();
    const QPoint stored(placement.horizPos, placement.vertPos);
    // Zero on either axis means that no position was stored.
    if (placement.horizPos != 0 && placement.vertPos != 0 && onSomeScreen(stored)) {
        move(stored);
        return;
    }
    // The default position, centred on the screen. Placed here rather than left to the
    // dialog base, which would centre it again at every show (undoing where the operator
    // dragged it) and clear the minimised state a window opening in the task bar asks for.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // For example, a 600 x 400 window on an available area of 1920 x 1080 at the origin has
        // the centre (959, 539) and goes to (659, 339).
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void CMonitorDlg::setTrayWaitSeconds(int seconds) {
    trayWaitSeconds_ = seconds;
}

// Ends in one of three ways: hidden with the tray watch running, waiting for a tray, or minimised
// in the task bar.
void CMonitorDlg::hideAtStart() {
    tray_.setMenuDefaultItem(res::kCmdMaximize);
    if (trayUsable()) {
        trayWatch_.start();
        return;  // never shown: it waits in the tray
    }
    // Only a start that asked for it waits. A window that is iconized merely because its last
    // placement said so goes to the task bar at once.
    if (startIconized_) {
        // Trays often start after the session; give one a little time to appear.
        waitForTrayThenHide(trayWaitSeconds_);
        return;
    }
    showMinimized();
}

// Checks once a second and counts down. With 15 attempts it looks right away and then up to 15
// more times, so the task bar is used after about 15 seconds.
void CMonitorDlg::waitForTrayThenHide(int attemptsLeft) {
    // The window was opened in the meantime, so hiding it now would undo that.
    if (!iconized_ || isVisible()) {
        return;
    }
    if (trayUsable()) {
        trayWatch_.start();
        return;
    }
    if (attemptsLeft <= 0) {
        showMinimized();
        return;
    }
    // With this as the context object, Qt drops the pending call if the window is destroyed first.
    QTimer::singleShot(1000, this, [this, attemptsLeft] { waitForTrayThenHide(attemptsLeft - 1); });
}

bool CMonitorDlg::trayUsable() const {
    return tray_.available();
}

bool CMonitorDlg::shownOnScreen() const {
    return isVisible() && !isMinimized();
}

bool CMonitorDlg::inTaskBar() const {
    return isVisible() && isMinimized();
}

void CMonitorDlg::beginClose() {
    // From here closeEvent() accepts a close instead of turning it into minimising or an exit
    // request, and ensureReachable() no longer brings the window back.
    exiting_ = true;
    gui_.close();
}

void CMonitorDlg::savePlacement() {
    if (placementSaved_) {
        return;
    }
    placementSaved_ = true;
    WindowPlacement placement = openedAt_;
    if (everShown_) {
        // A hidden window's frame can't be measured, so the corner noted before hiding is used. A
        // null point, which is (0, 0), counts as nothing noted.
        const bool hiddenWithCorner = !isVisible() && !lastFrameCorner_.isNull();
        const QPoint topLeft = hiddenWithCorner ? lastFrameCorner_ : frameGeometry().topLeft();
        placement.horizPos = topLeft.x();
        placement.vertPos = topLeft.y();
    }
    placement.iconized = iconized_ ? 1U : 0U;
    store_.writePlacement(placement);
}

// Must run before the window hides. On a window already hidden it does nothing, so a second call
// can't overwrite the good corner.
void CMonitorDlg::rememberFrameCorner() {
    if (isVisible()) {
        lastFrameCorner_ = frameGeometry().topLeft();
    }
}

void CMonitorDlg::showEvent(QShowEvent* event) {
    // A window shown minimised counts too, since Qt sends it a show event as well.
    everShown_ = true;
    CMyDialog::showEvent(event);
}

bool CMonitorDlg::bringToFront() {
    if (!isVisible()) {
        return false;  // hidden in the tray: a second start leaves it there
    }
    // Raising alone would leave a minimised window in the task bar, so it is restored first.
    if (inTaskBar()) {
        maximize();
    }
    raise();
    activateWindow();
    return true;
}

// --- host box ---------------------------------------------------------------------

void CMonitorDlg::onConnectClicked() {
    const QString host = c_.hostBox->currentText().trimmed();
    if (!host.isEmpty()) {
        emit connectRequested(host);
    }
}

// Both refusals come before the box is touched, so a refused call leaves the operator's text
// alone. True means only that the request was emitted, not that a connection exists.
bool CMonitorDlg::connectTo(const QString& host) {
    if (!c_.connect->isEnabled() || host.trimmed().isEmpty()) {
        return false;
    }
    c_.hostBox->setEditText(host);
    onConnectClicked();
    return true;
}

// Keeps the list sorted and free of duplicates, both without regard to case. With "alpha" and
// "Gamma" present, "beta" goes in at index 1, while "ALPHA" is ignored and the existing spelling
// stays. The whole list is searched for a duplicate before a place is chosen.
void CMonitorDlg::insertHistoryItem(const QString& host) {
    QComboBox* box = c_.hostBox;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).compare(host, Qt::CaseInsensitive) == 0) {
            return;
        }
    }
    int at = 0;
    while (at < box->count() && box->itemText(at).compare(host, Qt::CaseInsensitive) < 0) {
        ++at;
    }
    // Adding an item can change the edit field, for instance when the box was empty, so the text
    // is put back afterwards.
    const QString text = box->currentText();
    box->insertItem(at, host);
    box->setEditText(text);
}

void CMonitorDlg::loadHistory() {
    const QSignalBlocker block(c_.hostBox);
    int read = 0;
    for (const std::string& item : store_.readHistory()) {
        // An empty item ends the list rather than being skipped. The limit counts items read,
        // duplicates included; "localhost" is added on top of it.
        if (item.empty() || read >= kMaxHistory) {
            break;
        }
        insertHistoryItem(qs(item));
        ++read;
    }
    insertHistoryItem(QStringLiteral("localhost"));
}

std::vector<std::string> CMonitorDlg::historyItems() const {
    std::vector<std::string> items;
    for (int i = 0; i < c_.hostBox->count(); ++i) {
        items.push_back(c_.hostBox->itemText(i).toStdString());
    }
    return items;
}

void CMonitorDlg::saveHistory() {
    store_.writeHistory(historyItems());
}

void CMonitorDlg::rememberHost(const std::string& host) {
    // The host is captured by value, so the task has its own copy whenever the GUI thread gets to
    // it.
    gui_.run([this, host] {
        if (host.empty()) {
            return;
        }
        insertHistoryItem(qs(host));
        saveHistory();
    });
}

// --- keys, closing, minimising ----------------------------------------------------

bool CMonitorDlg::eventFilter(QObject* watched, QEvent* event) {
    // Delete in the dropped-down history removes the selected entry from it at once.
    if (watched == c_.hostBox->view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        const QModelIndex index = c_.hostBox->view()->currentIndex();
        if (index.isValid()) {
            // Removing the current item would change the edit field too, so what the operator
            // typed is saved and restored.
            const QString text = c_.hostBox->currentText();
            c_.hostBox->removeItem(index.row());
            c_.hostBox->setEditText(text);
            saveHistory();
            // Consumes the key, so the list doesn't handle the same Delete again. With no entry
            // selected, the event goes on to the base class.
            return true;
        }
    }
    return CMyDialog::eventFilter(watched, event);
}

void CMonitorDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();  // the main window cannot be closed with Escape
        return;
    }
    CMyDialog::keyPressEvent(event);
}

void CMonitorDlg::closeEvent(QCloseEvent* event) {
    if (exiting_) {
        rememberFrameCorner();  // the window is about to be hidden
        event->accept();
        return;
    }
    // Refused in both cases below: the window either minimises, or stays open until whoever
    // receives exitRequested() ends the program.
    event->ignore();
    if (store_.xButtonQuit()) {
        emit exitRequested();
    } else {
        minimize();
    }
}

void CMonitorDlg::changeEvent(QEvent* event) {
    CMyDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    if (inTaskBar() && trayUsable()) {
        // The window manager minimised it (its button, or its menu): it hides in the tray
        // instead, once the change has been handled.
        QTimer::singleShot(0, this, [this] {
            // Checked again because the window may have been restored or hidden before this queued
            // call runs.
            if (inTaskBar()) {
                minimize();
            }
        });
    } else if (shownOnScreen() && iconized_) {
        // Restored from the task bar (no tray to hide in).
        iconized_ = false;
        tray_.setMenuDefaultItem(res::kCmdMinimize);
    }
    updateCommandStates();
}

// Handles the menu command, the close button and a minimise by the window manager alike. With no
// tray and the window already in the task bar, only the recorded state and the commands change.
void CMonitorDlg::minimize() {
    iconized_ = true;
    tray_.setMenuDefaultItem(res::kCmdMaximize);
    if (trayUsable()) {
        // Has to precede the hiding, after which the frame corner is gone.
        rememberFrameCorner();
        // A window the window manager has minimised keeps that state in Qt while hidden:
        // clearing it now would map the window again at once. maximize() clears it.
        tray_.minimiseToTray(this);
        trayWatch_.start();
    } else if (!inTaskBar()) {
        showMinimized();  // no tray: the task bar keeps the window reachable
    }
    updateCommandStates();
}

// The watch runs only while the window is hidden, and stops itself once the window is visible or
// the program is ending. iconized_ stays true when the tray is lost, since the window merely moves
// to the task bar.
void CMonitorDlg::ensureReachable() {
    if (isVisible() || exiting_) {
        trayWatch_.stop();
        return;
    }
    if (!trayUsable()) {
        trayWatch_.stop();
        showMinimized();
        updateCommandStates();
    }
}

void CMonitorDlg::maximize() {
    trayWatch_.stop();
    // Cleared before the window comes back, so the state change that follows finds nothing left to
    // correct in changeEvent().
    iconized_ = false;
    tray_.setMenuDefaultItem(res::kCmdMinimize);
    tray_.maximiseFromTray(this);
    updateCommandStates();
}

// --- MonitorView ------------------------------------------------------------------

void CMonitorDlg::post(std::function<void()> task) {
    gui_.post(std::move(task));
}

void CMonitorDlg::showStatus(const std::string& text) {
    gui_.run([this, text] { c_.status->setText(shown(text)); });
}

void CMonitorDlg::setConnectEnabled(bool enabled) {
    gui_.run([this, enabled] {
        c_.connect->setEnabled(enabled);
        c_.hostBox->setEnabled(enabled);
    });
}

void CMonitorDlg::showHostText(const std::string& text) {
    // Uses qs() because this text can be connected to again.
    gui_.run([this, text] { c_.hostBox->setEditText(qs(text)); });
}

void CMonitorDlg::showCountdown(const std::string& text) {
    gui_.run([this, text] { c_.countdown->setText(shown(text)); });
}

QComboBox* CMonitorDlg::boxOf(InstanceBox box) const {
    switch (box) {
        case InstanceBox::Processor:
            return c_.processorBox;
        case InstanceBox::Disk:
            return c_.diskBox;
        case InstanceBox::Network:
            // Leaves the switch for the shared return below, so a kind without a case of its own
            // would also get the network box.
            break;
    }
    return c_.networkBox;
}

void CMonitorDlg::fillBox(QComboBox* box, const BoxContents& contents) {
    // Without the block, filling the box would be reported as the operator choosing an instance or
    // a Top 10 counter.
    const QSignalBlocker block(box);
    box->clear();
    for (const std::string& item : contents.items) {
        box->addItem(shown(item));
    }
    // A selection past the end shows no entry: row 3 of 2 items becomes -1, and so does row 0 of
    // an empty box.
    box->setCurrentIndex(contents.selected < box->count() ? contents.selected : -1);
}

void CMonitorDlg::clearDisplay() {
    gui_.run([this] {
        for (QComboBox* box : {c_.processorBox, c_.diskBox, c_.networkBox}) {
            const QSignalBlocker block(box);
            box->clear();
            box->setEnabled(false);
        }
        // Only disabled, not emptied like the instance boxes: its entries and current choice stay.
        c_.top10Box->setEnabled(false);
        for (auto& [id, label] : c_.labels) {
            label->setText(QString());
            label->setEnabled(false);
        }
    });
}

void CMonitorDlg::showInstanceBox(InstanceBox box, const BoxContents& contents) {
    gui_.run([this, box, contents] { fillBox(boxOf(box), contents); });
}

void CMonitorDlg::showTop10Box(const BoxContents& contents) {
    gui_.run([this, contents] { fillBox(c_.top10Box, contents); });
}

void CMonitorDlg::enableDisplay(const DisplayEnabling& enabling) {
    gui_.run([this, enabling] {
        // Makes Connect and the host box usable again together with the display, which also lets
        // connectTo() succeed.
        c_.connect->setEnabled(true);
        c_.hostBox->setEnabled(true);
        c_.processorBox->setEnabled(true);
        c_.diskBox->setEnabled(true);
        c_.networkBox->setEnabled(enabling.hasNetwork);
        c_.top10Box->setEnabled(enabling.top10Active);
        for (auto& [id, label] : c_.labels) {
            const bool network =
                id == res::kNetReceive || id == res::kNetSend || id == res::kNetTotal;
            // Without a network the three network labels stay grey, matching the network box; the
            // other labels are enabled regardless.
            label->setEnabled(!network || enabling.hasNetwork);
        }
    });
}

// Touches a label directly, so it may only be called from inside a task that gui_ carries to the
// GUI thread.
void CMonitorDlg::setDisplayText(int id, const std::string& text) {
    c_.label(id)->setText(shown(text));
}

void CMonitorDlg::showHostInformation(const HostInformationTexts& texts) {
    gui_.run([this, texts] {
        setDisplayText(res::kBootTime, texts.boot);
        // Without registry data these three labels keep the text they had; only the boot time is
        // written.
        if (texts.haveRegistry) {
            setDisplayText(res::kWindowsInfo, texts.windows);
            setDisplayText(res::kInstalledInfo, texts.installed);
            setDisplayText(res::kBiosInfo, texts.bios);
        }
    });
}

void CMonitorDlg::presentSample(const SamplePresentation& sample) {
    // The caller waits here while the labels are written, so the task takes the sample by
    // reference, where the run() tasks copy what they need.
    gui_.callAndWait([this, &sample] {
        setDisplayText(res::kUptime, sample.uptime);
        setDisplayText(res::kCpuLoad, sample.cpuLoad);
        setDisplayText(res::kProcesses, sample.processes);
        setDisplayText(res::kThreads, sample.threads);
        setDisplayText(res::kMemUsed, sample.memUsed);
        setDisplayText(res::kMemPages, sample.memPages);
        setDisplayText(res::kMemPagefile, sample.memPagefile);
        setDisplayText(res::kDiskRead, sample.diskRead);
        setDisplayText(res::kDiskWrite, sample.diskWrite);
        setDisplayText(res::kDiskTotal, sample.diskTotal);
        if (sample.hasNetwork) {
            setDisplayText(res::kNetReceive, sample.netReceive);
            setDisplayText(res::kNetSend, sample.netSend);
            setDisplayText(res::kNetTotal, sample.netTotal);
        }
        c_.top10Box->setEnabled(sample.withTop10);
        // Goes over the rows on screen, not the entries in the sample, so leftovers from a longer
        // list are blanked: with ten rows and six names, rows 6 to 9 become empty. The name and
        // value labels share one index and must be equally many.
        for (std::size_t row = 0; row < c_.top10Names.size(); ++row) {
            QLabel* name = c_.top10Names[row];
            QLabel* value = c_.top10Values[row];
            name->setEnabled(sample.withTop10);
            value->setEnabled(sample.withTop10);
            const bool filled = sample.withTop10 && row < sample.top10Names.size();
            name->setText(filled ? shown(sample.top10Names[row]) : QString());
            // Checked separately, so a name that comes without a value shows an empty value
            // instead of reading past the end.
            value->setText(filled && row < sample.top10Values.size()
                               ? shown(sample.top10Values[row])
                               : QString());
        }
    });
}

}  // namespace velkaro
