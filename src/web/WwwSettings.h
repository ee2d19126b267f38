#pragma once

#include <cstdint>
#include <string>

namespace velkaro {

class AppSettings;
class RegistryStore;

// The website update's settings (key Settings\WWW), as the WWW page edits them.
struct WwwValues {
    std::uint32_t active = 0;
    std::uint32_t interval = 5;
    std::uint32_t hostChange = 1;
    std::string scriptUrl;

    friend bool operator==(const WwwValues&, const WwwValues&) = default;
};

WwwValues wwwValuesOf(const AppSettings& settings);

// Takes the values into the settings at once and writes them in the order Active,
// Interval, HostChange, ScriptUrl, in one commit. False when the file could not be written.
bool storeWwwValues(RegistryStore& store, AppSettings& settings, const WwwValues& values);

}  // namespace velkaro
