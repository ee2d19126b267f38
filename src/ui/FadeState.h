#pragma once

namespace velkaro::ui {

// The one fade record of the process: only one window is dragged at a time, so all
// faders share it. Touched on the GUI thread only.
struct FadeState {
    int minAlpha = 128;
    int maxAlpha = 255;
    int currentAlpha = 255;
    int stepDelayMs = 10;
    bool fadingOut = false;
    bool fadingIn = false;

    static FadeState& shared();
};

// One fade step: the opacity for the running value `x` (rounded, kept within 0 to 255),
// after which `x` moves on by `step` (down or up). A fade is ten steps of a tenth of the
// range: 255, 242, 230, 217, ... 128 on the way down.
int nextFadeAlpha(float& x, float step, bool down);

}  // namespace velkaro::ui
