#pragma once

#include <functional>

#include "app/gui/ListDialogs.h"

namespace velkaro {

// What an OK in the Host List dialog does to fleet mode: switched on, it starts; switched
// off, it stops; left on with other entries, it starts again, since a run reads the list
// once, at its start. Anything else leaves the running hosts and their exceed times alone.
// Returns whether it started or stopped anything.
bool applyFleetSwitch(const StoredHostList& stored, const std::function<void()>& start,
                      const std::function<void()>& stop);

}  // namespace velkaro
