/*
 * Holds the program's menus and keyboard shortcuts as constant tables that pair texts or keys with
 * command numbers. Each table is built on the first call and kept for the rest of the run, so
 * callers may hold on to the returned reference.
 */
#include "resources/Menus.h"

#include "resources/ResourceIds.h"

namespace velkaro::res {

// An ampersand marks the letter that selects an entry; "Hi&story..." uses S because H already
// belongs to "&Host List..." in the same menu.
const std::vector<PopupMenu>& mainMenu() {
    static const std::vector<PopupMenu> menu = {
        {"&File", {{kCmdExit, "E&xit"}}},
        {"&Edit",
         {{kCmdNotificationSettings, "&Notification Settings..."},
          {kCmdGlobalSettings, "&Global Settings..."}}},
        {"&Activities",
         {{kCmdHostList, "&Host List...\tCtrl-H"},
          {kCmdRules, "&Rules...\tCtrl-R"},
          {kCmdFleet, "&Fleet..."},
          {0, {}},
          {kCmdViewLog, "View &Log...\tCtrl-L"},
          {kCmdHistory, "Hi&story..."}}},
        {"&Help",
         {{kCmdFeedback, "&Feedback..."},
          {kCmdCommunicator, "&Communicator..."},
          {kCmdCheckUpdates, "Check For &Updates..."},
          {0, {}},
          {kCmdAbout, "&About Velkaro..."}}},
    };
    return menu;
}

const std::vector<MenuItem>& trayMenu() {
    static const std::vector<MenuItem> menu = {
        {kCmdAbout, "&About Velkaro..."},
        {0, {}},
        {kCmdMaximize, "Maximize"},
        {kCmdMinimize, "Minimize"},
        {0, {}},
        {kCmdHostList, "&Host List..."},
        {kCmdRules, "&Rules..."},
        {0, {}},
        {kCmdViewLog, "View &Log..."},
        {0, {}},
        {kCmdExit, "E&xit"},
    };
    return menu;
}

// Shortcuts shown after the tab in mainMenu() are separate text, "Ctrl-H" there and "Ctrl+H" here,
// so a changed key must be edited in both places.
const std::vector<Accelerator>& mainAccelerators() {
    static const std::vector<Accelerator> table = {
        {"Ctrl+H", kCmdHostList},
        {"Ctrl+L", kCmdViewLog},
        {"Ctrl+R", kCmdRules},
    };
    return table;
}

}  // namespace velkaro::res
