/*
 * Carries the global trigger values from AppSettings into a TriggerSet and back out as setting
 * writes.
 */
#include "rules/TriggerSettings.h"

#include "base/AppSettings.h"
#include "base/RegistryLayout.h"

namespace velkaro {

TriggerSet globalTriggersOf(const AppSettings& settings) {
    TriggerSet set;
    for (ResourceKind kind : kAllResources) {
        set[kind] = settings.triggerValue(kind);
    }
    return set;
}

SettingWrites globalTriggerWrites(const TriggerSet& set) {
    SettingWrites writes;
    // The outer loop walks the settings table, so the writes follow the table's order, not that of
    // kAllResources; names pair an entry with its resource.
    for (const SettingEntry& e : settingTable()) {
        if (e.key != registry::kTriggers) {
            continue;
        }
        for (ResourceKind kind : kAllResources) {
            if (namesOf(kind).trigger == e.name) {
                writes.word(e.id, set[kind]);
            }
        }
    }
    return writes;
}

}  // namespace velkaro
