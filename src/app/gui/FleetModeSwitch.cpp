/*
 * Turns the stored change into calls: on to on with changed entries runs stop, then start; off to
 * off runs neither.
 */
#include "app/gui/FleetModeSwitch.h"

namespace velkaro {

bool applyFleetSwitch(const StoredHostList& stored, const std::function<void()>& start,
                      const std::function<void()>& stop) {
    if (stored.fleetBefore) {
        if (stored.fleetAfter && !stored.entriesChanged) {
            return false;
        }
        stop();
    }
    if (stored.fleetAfter) {
        start();
    }
    return stored.fleetBefore || stored.fleetAfter;
}

}  // namespace velkaro
