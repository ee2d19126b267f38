/*
 * Hands out a reader of stored choices that keeps a reference, so the store must outlive it.
 */
#include "hosts/HostListSelections.h"

#include "hosts/HostListStore.h"

namespace velkaro {

std::function<InstanceSelections(std::int32_t entry)> hostListSelections(
    const HostListStore& store) {
    return [&store](std::int32_t entry) { return store.readSelections(entry); };
}

}  // namespace velkaro
