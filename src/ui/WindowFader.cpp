/*
 * Lowers a window's opacity while it moves and raises it again once it rests. The event filter
 * answers a move by starting a fade-out and rearming the rest timer; when that runs out a fade-in
 * begins, and step() walks the opacity to its bound tick by tick. Bounds, current alpha and
 * direction flags live in FadeState::shared(), common to all faders, while the timers and x_
 * belong to each one. apply() must have marked the window as layered before any step changes it.
 */
#include "ui/WindowFader.h"

#include <QEvent>
#include <QGuiApplication>
#include <algorithm>

#include "ui/DialogSwitches.h"
#include "ui/FadeState.h"
#include "ui/XcbLibrary.h"

namespace velkaro::ui {
namespace {

constexpr int kRestMs = 150;
// Moves right after showing come from the window manager placing the window.
constexpr int kSettleAfterShowMs = 500;

// An empty function means that the platform itself is asked, so setting an empty probe restores
// the normal check.
std::function<bool()>& supportProbe() {
    static std::function<bool()> probe;
    return probe;
}

// X11 windows turn translucent only under a compositing manager, which owns the
// selection _NET_WM_CM_S<screen>.
bool x11CompositorRunning() {
    // The interface is null when the application does not run on X11.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return false;
    }
    const XcbLibrary xcb;
    return xcb.selectionOwned(x11->connection(), "_NET_WM_CM_S0");
}

}  // namespace

bool WindowFader::opacitySupported() {
    if (supportProbe()) {
        return supportProbe()();
    }
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        return x11CompositorRunning();
    }
    // Wayland compositors offer no per-window opacity to clients; the offscreen platform
    // keeps the value, which is all tests look at.
    return platform == QLatin1String("offscreen");
}

void WindowFader::setSupportProbe(std::function<bool()> probe) {
    supportProbe() = std::move(probe);
}

WindowFader::WindowFader(QWidget* window) : QObject(window), window_(window) {
    FadeState::shared().fadingOut = false;
    FadeState::shared().fadingIn = false;
    stepTimer_.setSingleShot(false);
    restTimer_.setSingleShot(true);
    restTimer_.setInterval(kRestMs);
    connect(&stepTimer_, &QTimer::timeout, this, &WindowFader::step);
    connect(&restTimer_, &QTimer::timeout, this, [this] {
        if (FadeState::shared().currentAlpha < FadeState::shared().maxAlpha) {
            startFadeIn();
        }
    });
    // The window is also this object's parent, so the fader is deleted along with it.
    window_->installEventFilter(this);
}

void WindowFader::apply(int minAlpha, int maxAlpha, int stepDelayMs) {
    if (!DialogSwitches::windowFxActive()) {
        return;
    }
    if (!opacitySupported()) {
        // Moves are ignored from here on; nothing in this class sets the flag back.
        enabled_ = false;
        return;
    }
    FadeState& fs = FadeState::shared();
    fs.minAlpha = std::clamp(minAlpha, 0, 255);
    fs.maxAlpha = std::clamp(maxAlpha, 0, 255);
    fs.stepDelayMs = std::max(stepDelayMs, 0);
    fs.currentAlpha = fs.maxAlpha;
    layered_ = true;
    setAlpha(fs.maxAlpha);
}

void WindowFader::remove() {
    if (!layered_) {
        return;
    }
    // Both timers stop first, so that no pending tick or rest starts another fade after the window
    // is opaque again. The opacity is set directly and leaves no entry in history_.
    stepTimer_.stop();
    restTimer_.stop();
    layered_ = false;
    window_->setWindowOpacity(1.0);
}

void WindowFader::setAlpha(int alpha) {
    history_.push_back(alpha);
    window_->setWindowOpacity(alpha / 255.0);
}

bool WindowFader::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) {
        return false;
    }
    if (event->type() == QEvent::Show) {
        // Each show restarts the clock, so a window hidden and shown again gets its settling time
        // anew. Before the first show the clock is invalid and moves are ignored.
        shownAt_.start();
    } else if (event->type() == QEvent::Move && layered_ && enabled_ &&
               DialogSwitches::windowFxActive() && window_->isVisible() && shownAt_.isValid() &&
               shownAt_.elapsed() >= kSettleAfterShowMs) {
        // Only the first move of a drag starts the fade; later ones find it running or already at
        // the minimum and merely restart the rest timer.
        if (!FadeState::shared().fadingOut &&
            FadeState::shared().currentAlpha > FadeState::shared().minAlpha) {
            startFadeOut();
        }
        restTimer_.start();
    }
    // The filter only watches: false lets the window handle the event as usual.
    return false;
}

void WindowFader::startFadeOut() {
    startFade(true);
}
void WindowFader::startFadeIn() {
    startFade(false);
}

void WindowFader::startFade(bool down) {
    FadeState& fs = FadeState::shared();
    // A fade in the other direction ends at its next step; with steps on one thread that
    // is now.
    fs.fadingOut = down;
    fs.fadingIn = !down;
    fs.currentAlpha = std::clamp(fs.currentAlpha, 0, 255);
    const float stepSize = static_cast<float>(fs.maxAlpha - fs.minAlpha) * 0.1F;
    // The first value lies one step beyond the current alpha. With bounds 55 and 255 a step is 20,
    // so a fade-out from 255 begins at 235 and a fade-in from 55 at 75.
    x_ = static_cast<float>(fs.currentAlpha) + (down ? -stepSize : stepSize);
    down_ = down;
    // With no way left to go, no fade starts. A timer still ticking from an earlier fade finds
    // both flags cleared and stops at its next step.
    if (down ? fs.currentAlpha <= fs.minAlpha : fs.currentAlpha >= fs.maxAlpha) {
        fs.fadingOut = false;
        fs.fadingIn = false;
        return;
    }
    // Starting a running timer restarts it, so one timer serves both directions. A delay of 0
    // ticks as often as the event loop gets round to it.
    stepTimer_.start(fs.stepDelayMs);
}

void WindowFader::step() {
    FadeState& fs = FadeState::shared();
    // The shared flag may have been cleared or reversed since the last tick, so every step checks
    // it before touching the window.
    const bool running = down_ ? fs.fadingOut : fs.fadingIn;
    if (!running || !layered_) {
        stepTimer_.stop();
        return;
    }
    const float stepSize = static_cast<float>(fs.maxAlpha - fs.minAlpha) * 0.1F;
    fs.currentAlpha = nextFadeAlpha(x_, stepSize, down_);
    setAlpha(fs.currentAlpha);
    const bool more = down_ ? fs.currentAlpha > fs.minAlpha : fs.currentAlpha < fs.maxAlpha;
    if (!more) {
        stepTimer_.stop();
        (down_ ? fs.fadingOut : fs.fadingIn) = false;
    }
}

}  // namespace velkaro::ui
