/*
 * Holds two process-wide switches, both on until set.
 */
#include "ui/DialogSwitches.h"

#include <atomic>

namespace velkaro::ui {
namespace {
// Atomic, so a switch may be read on one thread while another sets it.
std::atomic<bool> toolTips{true};
std::atomic<bool> windowFx{true};
}  // namespace

void DialogSwitches::setToolTipsActive(bool on) {
    toolTips.store(on);
}
bool DialogSwitches::toolTipsActive() {
    return toolTips.load();
}
void DialogSwitches::setWindowFxActive(bool on) {
    windowFx.store(on);
}
bool DialogSwitches::windowFxActive() {
    return windowFx.load();
}

}  // namespace velkaro::ui
