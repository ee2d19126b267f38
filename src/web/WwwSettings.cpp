/*
 * Moves the website update's settings between the shared AppSettings and the plain WwwValues.
 */
#include "web/WwwSettings.h"

#include "base/AppSettings.h"

namespace velkaro {

WwwValues wwwValuesOf(const AppSettings& settings) {
    // The values are matched by position, so this order must follow the members of WwwValues;
    // swapping two of the numbers would still compile.
    return {settings.www.active.load(), settings.www.interval.load(),
            settings.www.hostChange.load(), settings.www.scriptUrl.get()};
}

bool storeWwwValues(RegistryStore& store, AppSettings& settings, const WwwValues& values) {
    return settings.save(store, SettingWrites()
                                    .word(SettingId::WwwActive, values.active)
                                    .word(SettingId::WwwInterval, values.interval)
                                    .word(SettingId::WwwHostChange, values.hostChange)
                                    .text(SettingId::WwwScriptUrl, values.scriptUrl));
}

}  // namespace velkaro
