// The main window's commands: menu bar 128, tray menu 129, accelerators 128.
#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QShortcut>

#include "monitor/gui/CMonitorDlg.h"
#include "resources/Menus.h"
#include "resources/ResourceIds.h"

namespace velkaro {
namespace {

// A string_view need not end in a null byte, so its length is passed along with the pointer.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Builds the menu bar and the tray menu with one helper. Each action is listed in actions_ under
// its command, so a command found in both menus is enabled and disabled in both at once. A second
// call would add the items again.
void CMonitorDlg::buildMenus() {
    auto addItems = [this](QMenu* menu, const std::vector<res::MenuItem>& items) {
        for (const res::MenuItem& item : items) {
            if (item.command == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(qs(item.text));
            action->setData(item.command);
            // The lambda runs long after the loop has moved on, so it holds its own copy of the
            // number.
            const int command = item.command;
            connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
            actions_[command].push_back(action);
        }
        // Maximize and Minimize depend on whether the window is on screen, which can change
        // without a call here, so the states are worked out afresh each time a menu opens.
        connect(menu, &QMenu::aboutToShow, this, &CMonitorDlg::updateCommandStates);
    };
    for (const res::PopupMenu& popup : res::mainMenu()) {
        addItems(c_.menuBar->addMenu(qs(popup.title)), popup.items);
    }
    trayMenu_ = new QMenu(this);
    addItems(trayMenu_, res::trayMenu());
    updateCommandStates();
}

void CMonitorDlg::buildAccelerators() {
    // Accelerators work wherever the focus is in the window, like the table they
    // come from; a command without its dialog ignores them.
    for (const res::Accelerator& acc : res::mainAccelerators()) {
        auto* shortcut = new QShortcut(QKeySequence(qs(acc.keys)), this);
        shortcut->setContext(Qt::WindowShortcut);
        const int command = acc.command;
        connect(shortcut, &QShortcut::activated, this, [this, command] { runCommand(command); });
    }
}

// A later handler replaces an earlier one. Having an entry is what enables a command, so this may
// be called before or after buildMenus, which ends with its own update.
void CMonitorDlg::setCommandHandler(int command, std::function<void()> handler) {
    handlers_[command] = std::move(handler);
    updateCommandStates();
}

// Exit needs no handler. Maximize and Minimize exclude each other, and another command counts as
// enabled once handlers_ has an entry for it.
bool CMonitorDlg::commandEnabled(int command) const {
    switch (command) {
        case res::kCmdExit:
            return true;
        case res::kCmdMaximize:
            return !shownOnScreen();
        case res::kCmdMinimize:
            return shownOnScreen();
        default:
            return handlers_.count(command) != 0;
    }
}

void CMonitorDlg::updateCommandStates() {
    for (auto& [command, list] : actions_) {
        const bool enabled = commandEnabled(command);
        for (QAction* action : list) {
            action->setEnabled(enabled);
        }
    }
}

void CMonitorDlg::runCommand(int command) {
    // A shortcut gets here without passing through a QAction, so a disabled menu item alone would
    // not stop it.
    if (!commandEnabled(command)) {
        return;
    }
    switch (command) {
        case res::kCmdExit:
            emit exitRequested();
            return;
        case res::kCmdMaximize:
            maximize();
            return;
        case res::kCmdMinimize:
            minimize();
            return;
        default:
            break;
    }
    const auto handler = handlers_.find(command);
    // Calling an empty std::function throws, so an entry without a target is passed over.
    if (handler != handlers_.end() && handler->second) {
        handler->second();
    }
}

}  // namespace velkaro
