#include "web/WwwSettings.h"

#include "base/AppSettings.h"
#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"

namespace velkaro {

WwwValues wwwValuesOf(const AppSettings& settings) {
    return {settings.www.active.load(), settings.www.interval.load(),
            settings.www.hostChange.load(), settings.www.scriptUrl.get()};
}

bool storeWwwValues(RegistryStore& store, AppSettings& settings, const WwwValues& values) {
    settings.www.active.store(values.active);
    settings.www.interval.store(values.interval);
    settings.www.hostChange.store(values.hostChange);
    settings.www.scriptUrl.set(values.scriptUrl);
    RegistryKey key(store);
    key.create(RegistryRoot::CurrentUser, registry::productKey(registry::kWww));
    key.writeDword("Active", values.active);
    key.writeDword("Interval", values.interval);
    key.writeDword("HostChange", values.hostChange);
    key.writeString("ScriptUrl", values.scriptUrl);
    const bool written = key.commit();
    key.close();
    return written;
}

}  // namespace velkaro
