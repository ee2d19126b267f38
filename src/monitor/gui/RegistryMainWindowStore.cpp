/*
 * Keeps the main window's connect history and its placement in the current user's part of the
 * settings store. Each method creates its own key object and drops it on return, so the methods
 * share nothing but the store and need no order of calls between them. The list helpers handle the
 * history, while the placement is three separate DWORD values.
 */
#include "monitor/gui/RegistryMainWindowStore.h"

#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "base/RegistryList.h"

namespace velkaro {
namespace {
constexpr std::string_view kConnectPattern = "Connect%d";
}

std::vector<std::string> RegistryMainWindowStore::readHistory() {
    RegistryKey key(store_);
    key.create(RegistryRoot::CurrentUser, registry::productKey(registry::kConnectBox));
    return registry::readList(key, kConnectPattern);
}

void RegistryMainWindowStore::writeHistory(const std::vector<std::string>& items) {
    RegistryKey key(store_);
    key.create(RegistryRoot::CurrentUser, registry::productKey(registry::kConnectBox));
    registry::writeList(key, kConnectPattern, items);
}

WindowPlacement RegistryMainWindowStore::readPlacement() {
    RegistryKey key(store_);
    key.create(RegistryRoot::CurrentUser, registry::productKey(registry::kInit));
    std::uint32_t horiz = 0;
    std::uint32_t vert = 0;
    std::uint32_t iconized = 0;
    key.readDword("HorizPos", horiz, 0);
    key.readDword("VertPos", vert, 0);
    key.readDword("Iconized", iconized, 0);
    // Positions are stored as DWORDs; a window left of or above the screen stored a
    // negative number.
    return {static_cast<std::int32_t>(horiz), static_cast<std::int32_t>(vert), iconized};
}

void RegistryMainWindowStore::writePlacement(const WindowPlacement& placement) {
    RegistryKey key(store_);
    key.create(RegistryRoot::CurrentUser, registry::productKey(registry::kInit));
    // The cast wraps modulo 2^32 and readPlacement casts back: a position of -8 is stored as
    // 4294967288 and read as -8 again.
    key.writeDword("VertPos", static_cast<std::uint32_t>(placement.vertPos));
    key.writeDword("HorizPos", static_cast<std::uint32_t>(placement.horizPos));
    key.writeDword("Iconized", placement.iconized);
}

}  // namespace velkaro
