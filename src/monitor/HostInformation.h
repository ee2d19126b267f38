#pragma once

#include <cstdint>
#include <string>

#include "base/ResourceModel.h"
#include "monitor/MonitorView.h"

namespace velkaro {

class RegistryStore;
class RemoteRegistry;

// "1 day, 1 hour, 1 minute, 1 second"; zero takes the plural.
std::string uptimeText(const UptimeParts& parts);

struct BootTexts {
    std::string date;  // "Wednesday, March 20, 2002"
    std::string time;  // the time of day in the operator's format
};
// The boot instant as this computer's clock sees it: now minus the uptime.
BootTexts formBootTime(std::int64_t nowSeconds, const UptimeParts& uptime);

struct HostRegistryTexts {
    std::string windows;    // "%s.%s (%s)" of version, build and type
    std::string installed;  // "%s (%s)" of the install date and its time of day
    std::string bios;       // the BIOS date
};
// Reads the host's version, install and BIOS values through its remote registry; returns 0,
// or -1 (texts untouched) when either key cannot be opened.
int readHostInformation(RegistryStore& store, RemoteRegistry* remote, const std::string& machine,
                        HostRegistryTexts& texts);

}  // namespace velkaro
