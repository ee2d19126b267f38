#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "notify/NoticeRunners.h"
#include "notify/NoticeSettings.h"

namespace velkaro {

class Clock;
class MonitorState;
class NoticeScreen;
class TrayNotices;

// The visual notice, in its order: the balloon, the flashing tray icon, the pulsing bar at
// the top of the screen and the "Resource Triggered" dialog, as the Visual page chose. Its
// texts are taken once as it starts. The bar's frames are paced on the clock, 50 ms each;
// with the dialog as well, the bar pulses on a thread of its own while the dialog is up,
// and may go on after the notice ended. Only one bar runs at a time.
class VisualNotice final : public VisualNotifier {
public:
    struct Deps {
        Clock& clock;
        TrayNotices& tray;
        NoticeScreen& screen;
        MonitorState& state;
        std::function<VisualNoticeSettings()> settings;  // read as each notice starts
    };

    static constexpr std::chrono::milliseconds kFrame{50};

    explicit VisualNotice(Deps deps);
    ~VisualNotice() override;  // stops a bar still pulsing and waits for it
    VisualNotice(const VisualNotice&) = delete;
    VisualNotice& operator=(const VisualNotice&) = delete;

    void runVisualNotice(const RuleEntry& notice, std::stop_token stop) override;

    // The program is closing: a pulsing bar ends before its next frame and a notice
    // waiting for its dialog ends; later notices show no bar or dialog. Never undone.
    void requestStop();
    [[nodiscard]] bool effectRunning() const { return effectRunning_.load(); }

private:
    void startEffect(const VisualNoticeSettings& settings, const std::string& text,
                     const std::stop_token& noticeStop);
    void runEffect(const std::string& text, int pulses, const std::stop_token& stop);

    Deps d_;
    std::stop_source closing_;
    std::atomic<bool> effectRunning_{false};
    std::mutex effectMutex_;
    std::jthread effectThread_;  // the bar beside a dialog
};

}  // namespace velkaro
