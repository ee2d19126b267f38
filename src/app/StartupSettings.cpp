/*
 * Keeps the stored program version and the time of the last update check.
 */
#include "app/StartupSettings.h"

#include <string>

#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"

namespace velkaro {

void markVersion(RegistryStore& store) {
    RegistryKey key(store);
    key.create(RegistryRoot::CurrentUser, registry::productKey(registry::kInfo));
    std::string version;
    key.readString("Version", version, "0");
    if (version != registry::kProgramVersion) {
        key.writeString("Version", registry::kProgramVersion);
    }
    key.close();
}

// The signed 64-bit difference makes a future time negative instead of wrapping. With lastUpdate
// 1000000, the check is due from 1604800 on.
bool updateCheckDue(std::uint32_t lastUpdate, std::int64_t now) {
    return now - static_cast<std::int64_t>(lastUpdate) >= kUpdateCheckPeriod;
}

bool writeLastUpdate(RegistryStore& store, AppSettings& settings, std::uint32_t now) {
    return settings.save(store, SettingWrites().word(SettingId::LastUpdate, now));
}

}  // namespace velkaro
