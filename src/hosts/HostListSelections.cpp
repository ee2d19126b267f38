#include "hosts/HostListSelections.h"

#include "hosts/HostListStore.h"

namespace velkaro {

std::function<MonitorSelections(std::int32_t entry)> hostListSelections(
    const HostListStore& store) {
    return [&store](std::int32_t entry) {
        const HostSelections stored = store.readSelections(entry);
        return MonitorSelections{stored.cpuSel, stored.diskSel, stored.networkSel};
    };
}

}  // namespace velkaro
