#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

namespace velkaro::ui {

// Fades a window to half transparency while it is dragged, and back when it rests.
// The window manager owns the caption, so a drag shows itself only as move events: the
// window fades out at the first move and back in once no move came for 150 ms. Steps run
// on the GUI thread, one per timer tick. Where the platform cannot make windows
// translucent (no compositor) the fader disables itself.
class WindowFader final : public QObject {
    Q_OBJECT
public:
    explicit WindowFader(QWidget* window);

    // Makes the window fade-capable with the given opacities (0 to 255) and step delay.
    // Does nothing while WindowFxActive is off; disables the fader where unsupported.
    void apply(int minAlpha, int maxAlpha, int stepDelayMs);
    // Takes the effect away again: the window is opaque and no longer fades.
    void remove();

    [[nodiscard]] bool layered() const { return layered_; }
    [[nodiscard]] bool enabled() const { return enabled_; }

    // The opacities given to the window so far (for tests and diagnostics).
    [[nodiscard]] const std::vector<int>& history() const { return history_; }

    // Whether this platform can make windows translucent; tests may replace the probe.
    static bool opacitySupported();
    static void setSupportProbe(std::function<bool()> probe);

    void startFadeOut();
    void startFadeIn();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startFade(bool down);
    void step();
    void setAlpha(int alpha);

    QWidget* window_;
    bool enabled_ = true;
    bool layered_ = false;
    bool down_ = false;
    float x_ = 0;
    QTimer stepTimer_;
    QTimer restTimer_;
    QElapsedTimer shownAt_;
    std::vector<int> history_;
};

}  // namespace velkaro::ui
