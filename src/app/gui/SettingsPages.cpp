#include "app/gui/SettingsPages.h"

namespace velkaro {

const std::vector<PageRegistration>& settingsPages() {
    // Positions: Global Settings 1 General, 2 Statistics, 3 Triggers, 4 Log File,
    // 5 Report; Notification Settings 1 WWW, 2 Email, 3 Visual, 4 Audio. A sheet shows the
    // pages listed here in the order of their positions, whatever the order of the lines.
    static const std::vector<PageRegistration> pages = {
        // Global Settings

        // Notification Settings

    };
    return pages;
}

}  // namespace velkaro
