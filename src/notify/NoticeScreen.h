#pragma once

#include <stop_token>
#include <string>

#include "notify/VisualNoticeTexts.h"

namespace velkaro {

// What a visual notice shows on the screen beside the tray: the pulsing bar at the top of
// the work area and the "Resource Triggered" dialog. The desktop program draws them on
// its GUI thread; calls come from the notice's threads.
class NoticeScreen {
public:
    virtual ~NoticeScreen() = default;
    // Shows the bar with `text` on the red `red` (0 to 255) and returns once the frame is
    // drawn. False when the screen is closing and draws nothing more.
    virtual bool drawBar(int red, const std::string& text) = 0;
    virtual void hideBar() = 0;
    // Shows the dialog and returns when the operator pressed OK, or as soon as `stop` is
    // requested or the screen closes.
    virtual void showTriggeredDialog(const TriggeredDetails& details, std::stop_token stop) = 0;
};

}  // namespace velkaro
