#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "monitor/MonitorState.h"

namespace velkaro {

class AppSettings;

// One reading of everything a website update posts: the connected host and its values,
// and the settings the form reports.
struct WebsiteFormValues {
    MonitorSnapshot host;
    bool averages = false;  // AverageActive: the resources are the averages
    bool hostListActive = false;
    bool rulesActive = false;
    bool hostChange = false;
    std::uint32_t hostListInterval = 0;
    std::uint32_t wwwInterval = 0;
    std::uint32_t queryInterval = 0;
};

WebsiteFormValues gatherWebsiteForm(MonitorSnapshot host, const AppSettings& settings);

// The form body: the 28 fields from CPULOAD to BOOTTIME, in that order.
std::string buildWebsiteForm(const WebsiteFormValues& values);

// Where a script address ("host[:port]/path") is posted: the host part before the first
// "/", and the path from there on with "?" appended. No "/" gives an empty host.
struct ScriptAddress {
    std::string hostPort;
    std::string path;
};
ScriptAddress splitScriptUrl(std::string_view scriptUrl);

// The WWW page's test of a typed address, made on its lower-case form: it holds a "/"
// and none of "http:", "//" and "?".
bool scriptUrlValid(std::string_view typed);

}  // namespace velkaro
