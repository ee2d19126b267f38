#pragma once

#include <string>

namespace velkaro {

enum class BalloonIcon { None, Information, Warning, Error };

// The tray icon as the engine sees it. Implementations are safe to call from any thread
// (the desktop program queues onto its GUI thread; without a desktop they do nothing).
class TrayNotices {
public:
    virtual ~TrayNotices() = default;
    // Texts longer than the tray allows (tooltip 127, balloon 255, title 63 bytes) are cut
    // at a character boundary by the implementation.
    virtual void setTooltip(const std::string& text) = 0;
    virtual void showBalloon(const std::string& text, const std::string& title, BalloonIcon icon,
                             int timeoutSeconds) = 0;
    // Flashes the icon through its frames, 100 ms a frame, for `durationSeconds` (the
    // visual notice); where the desktop has no tray, nothing flashes.
    virtual void flash(int durationSeconds) = 0;
    // After each presented sample with TrayLoadIcon 1: the connected host's CPU load and
    // memory in use, in percent (memory -1 when the host does not tell it). A flashing
    // icon goes on flashing and shows the load when it ends.
    virtual void showLoad(int /*cpuPercent*/, int /*memoryPercent*/) {}
    // Not connected, or TrayLoadIcon 0: the program's own icon.
    virtual void showNoLoad() {}
};

// What the tray icon shows now. Flashing comes first; the load only while a host's load
// is known.
enum class TrayIconKind { Flashing, Program, Load };
constexpr TrayIconKind trayIconKind(bool flashing, bool loadKnown) {
    if (flashing) {
        return TrayIconKind::Flashing;
    }
    return loadKnown ? TrayIconKind::Load : TrayIconKind::Program;
}

// For programs without a tray.
class NoTray final : public TrayNotices {
public:
    void setTooltip(const std::string&) override {}
    void showBalloon(const std::string&, const std::string&, BalloonIcon, int) override {}
    void flash(int) override {}
};

}  // namespace velkaro
