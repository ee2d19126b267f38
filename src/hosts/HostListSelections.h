#pragma once

#include <cstdint>
#include <functional>

#include "monitor/InstanceSelections.h"

namespace velkaro {

class HostListStore;

// What MonitorEngine::setHostListSelections takes: the stored instance choices of a
// host-list entry, read afresh from `store` at each connection (255 = none stored).
std::function<InstanceSelections(std::int32_t entry)> hostListSelections(
    const HostListStore& store);

}  // namespace velkaro
