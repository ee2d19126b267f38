/*
 * Gives each host state the fixed text shown for it, as a view of a string literal that stays
 * valid for the whole program.
 */
#include "fleet/FleetHostSnapshot.h"

namespace velkaro::fleet {

std::string_view stateText(FleetHostState state) {
    switch (state) {
        case FleetHostState::Connecting:
            return "connecting";
        case FleetHostState::Ok:
            return "ok";
        case FleetHostState::AboveTrigger:
            return "above a trigger";
        case FleetHostState::Fired:
            return "fired";
        case FleetHostState::Lost:
            return "lost";
    }
    return "";
}

}  // namespace velkaro::fleet
