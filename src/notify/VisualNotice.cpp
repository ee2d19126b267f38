/*
 * Runs a visual notice on the caller's thread and lets the pulsing bar outlive it when a dialog is
 * shown as well. The notice's own stop and closing_ are watched together through EitherStop.
 * effectRunning_ is the claim on the single bar: startEffect takes it, runEffect gives it back
 * once the bar is hidden, and a notice that finds it taken goes on without a bar.
 */
#include "notify/VisualNotice.h"

#include <system_error>

#include "base/TrayNotices.h"
#include "monitor/MonitorState.h"
#include "notify/EitherStop.h"
#include "notify/NoticeHost.h"
#include "notify/NoticeScreen.h"
#include "notify/VisualNoticeTexts.h"
#include "platform/time/Clock.h"

namespace velkaro {

VisualNotice::VisualNotice(Deps deps) : d_(std::move(deps)) {}

VisualNotice::~VisualNotice() {
    // The stop comes before the join; without it the destructor would wait for all remaining
    // pulses of the bar.
    requestStop();
    std::lock_guard lock(effectMutex_);
    if (effectThread_.joinable()) {
        effectThread_.join();
    }
}

void VisualNotice::requestStop() {
    closing_.request_stop();
}

void VisualNotice::runVisualNotice(const RuleEntry& notice, std::stop_token stop) {
    const EitherStop ends(stop, closing_.get_token());
    if (ends.token().stop_requested()) {
        return;
    }
    const VisualNoticeSettings settings = d_.settings();
    const VisualNoticeTexts texts = visualNoticeTexts(noticeHost(notice, d_.state), notice);
    if (settings.balloon) {
        d_.tray.showBalloon(texts.balloonText, texts.balloonTitle, BalloonIcon::Information,
                            kBalloonSeconds);
    }
    if (settings.flash) {
        d_.tray.flash(settings.duration);
    }
    // The bar starts before the dialog because showTriggeredDialog blocks until the dialog is
    // done. Without a dialog, startEffect itself blocks here until the last pulse.
    if (settings.effect) {
        startEffect(settings, texts.barText, ends.token());
    }
    if (settings.dialog) {
        d_.screen.showTriggeredDialog(texts.details, ends.token());
    }
}

void VisualNotice::startEffect(const VisualNoticeSettings& settings, const std::string& text,
                               const std::stop_token& noticeStop) {
    bool idle = false;
    // Tests and sets in one step, so two notices starting together cannot both take the bar.
    if (!effectRunning_.compare_exchange_strong(idle, true)) {
        return;  // a bar of an earlier notice still pulses
    }
    if (!settings.dialog) {
        runEffect(text, settings.duration, noticeStop);
        return;
    }
    std::lock_guard lock(effectMutex_);
    try {
        // The previous bar's thread has already finished its work; this joins it.
        effectThread_ = std::jthread([this, text, pulses = settings.duration](std::stop_token own) {
            // The thread pairs its own stop with closing_ and leaves the notice's token out: the
            // notice may end, and its EitherStop with it, while the bar still pulses.
            const EitherStop ends(own, closing_.get_token());
            runEffect(text, pulses, ends.token());
        });
    } catch (const std::system_error&) {
        // No thread started, so runEffect will not release the claim; left set, it would keep the
        // bar from every later notice.
        effectRunning_.store(false);
    }
}

void VisualNotice::runEffect(const std::string& text, int pulses, const std::stop_token& stop) {
    static constexpr auto kReds = pulseReds();
    bool drawing = true;
    // A pulse is 22 frames of 50 ms, about 1.1 s, so 10 pulses last about 11 s plus drawing time.
    // The flag is needed because the break below leaves just the inner loop.
    for (int pulse = 0; drawing && pulse < pulses; ++pulse) {
        for (const int red : kReds) {
            // A stop skips every frame still to come, so the bar goes at once.
            if (stop.stop_requested() || !d_.screen.drawBar(red, text)) {
                drawing = false;
                break;
            }
            d_.clock.sleepFor(kFrame, stop);
        }
    }
    // Hidden before the claim is released; the other way round, this call could take down a bar
    // that the next notice has just drawn.
    d_.screen.hideBar();
    effectRunning_.store(false);
}

}  // namespace velkaro
