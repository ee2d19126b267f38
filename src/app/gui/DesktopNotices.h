#pragma once

#include "notify/AudioNotice.h"
#include "notify/VisualNotice.h"
#include "notify/gui/QtNoticeScreen.h"
#include "platform/sound/PulsePlayer.h"

namespace velkaro {

class AppSettings;
class Clock;
class MonitorState;
class TrayNotices;

// The desktop program's visual and audio notices: the balloon and the flashing through
// the tray, the bar and the "Resource Triggered" dialog on the GUI thread, the spoken
// clips through the desktop's sound server. Made on the GUI thread.
class DesktopNotices {
public:
    DesktopNotices(Clock& clock, TrayNotices& tray, MonitorState& state,
                   const AppSettings& settings);
    ~DesktopNotices();  // closes first: a bar still pulsing must not wait on this thread
    DesktopNotices(const DesktopNotices&) = delete;
    DesktopNotices& operator=(const DesktopNotices&) = delete;

    [[nodiscard]] VisualNotifier& visual() { return visual_; }
    [[nodiscard]] AudioNotifier& audio() { return audio_; }

    // The program is closing (GUI thread): the bar and the dialog go, a notice waiting
    // for its dialog ends, a notice still speaking ends with its clip.
    void close();

private:
    QtNoticeScreen screen_;
    sound::PulsePlayer player_;
    VisualNotice visual_;
    AudioNotice audio_;
};

}  // namespace velkaro
