/*
 * Builds the visual and the audio notices over one shared state; each gets a function that reads
 * the settings when called.
 */
#include "app/gui/DesktopNotices.h"

#include "base/AppSettings.h"
#include "notify/NoticeSettings.h"

namespace velkaro {

DesktopNotices::DesktopNotices(Clock& clock, TrayNotices& tray, MonitorState& state,
                               const AppSettings& settings)
    : visual_({clock, tray, screen_, state, [&settings] { return visualSettingsFrom(settings); }}),
      audio_({player_, state, [&settings] { return audioPatternFrom(settings); }}) {}

DesktopNotices::~DesktopNotices() {
    close();
}

void DesktopNotices::close() {
    // The destructor calls close() again, so these steps must bear a second run.
    visual_.requestStop();
    audio_.requestStop();
    screen_.close();
}

}  // namespace velkaro
