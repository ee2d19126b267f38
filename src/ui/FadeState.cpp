/*
 * Holds the shared fade record and computes fade steps.
 */
#include "ui/FadeState.h"

#include <algorithm>

namespace velkaro::ui {

FadeState& FadeState::shared() {
    static FadeState state;
    return state;
}

// From x 242.3, a step of 12.7 down returns 242 and leaves 229.6.
int nextFadeAlpha(float& x, float step, bool down) {
    const int alpha = std::clamp(static_cast<int>(x + 0.5F), 0, 255);
    x = down ? x - step : x + step;
    return alpha;
}

}  // namespace velkaro::ui
