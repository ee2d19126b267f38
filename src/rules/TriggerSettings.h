#pragma once

#include "base/SettingWrites.h"
#include "rules/TriggerSet.h"

namespace velkaro {

class AppSettings;

// The global trigger values as AppSettings holds them.
TriggerSet globalTriggersOf(const AppSettings& settings);
// The twelve global values in the order they are stored (Settings\Triggers), for one
// commit with AppSettings::save.
SettingWrites globalTriggerWrites(const TriggerSet& set);

}  // namespace velkaro
