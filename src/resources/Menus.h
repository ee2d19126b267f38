#pragma once

#include <string_view>
#include <vector>

namespace velkaro::res {

// One menu entry; command 0 is a separator.
struct MenuItem {
    int command = 0;
    std::string_view text;
};

struct PopupMenu {
    std::string_view title;
    std::vector<MenuItem> items;
};

struct Accelerator {
    std::string_view keys;  // in the portable form of QKeySequence ("Ctrl+H")
    int command = 0;
};

// Menu 128: the main window's menu bar.
const std::vector<PopupMenu>& mainMenu();
// Menu 129: the tray icon's pop-up.
const std::vector<MenuItem>& trayMenu();
// Accelerator table 128.
const std::vector<Accelerator>& mainAccelerators();

}  // namespace velkaro::res
