#pragma once

#include <cstdint>

#include "base/AppSettings.h"
#include "platform/registry/RegistryStore.h"

namespace velkaro {

// Info\Version holds the version that last started; written only when it differs.
void markVersion(RegistryStore& store);

// Seven days since the last automatic update check (a LastUpdate in the future is not).
inline constexpr std::int64_t kUpdateCheckPeriod = 604800;
bool updateCheckDue(std::uint32_t lastUpdate, std::int64_t now);

// Takes `now` as LastUpdate in memory and writes it under Settings. False when the
// settings file could not be written.
bool writeLastUpdate(RegistryStore& store, AppSettings& settings, std::uint32_t now);

}  // namespace velkaro
