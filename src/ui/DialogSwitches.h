#pragma once

namespace velkaro::ui {

// The two settings that every open dialog obeys at once (ToolTipActive, WindowFxActive).
// The application sets them from the settings at start and the General page when it is
// confirmed; dialogs read them at every tooltip and every fade.
class DialogSwitches {
public:
    static void setToolTipsActive(bool on);
    [[nodiscard]] static bool toolTipsActive();
    static void setWindowFxActive(bool on);
    [[nodiscard]] static bool windowFxActive();
};

}  // namespace velkaro::ui
