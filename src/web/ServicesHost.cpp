/*
 * Picks the server address, where a non-empty environment variable wins over the one compiled in,
 * and splits off its host.
 */
#include "web/ServicesHost.h"

#include <cstdlib>

#ifndef VELKARO_SERVICES_HOST_DEFAULT
#error "the build names the maker's server (CMake cache variable VELKARO_SERVICES_HOST)"
#endif

namespace velkaro {

std::string servicesHost() {
    const char* chosen = std::getenv("VELKARO_SERVICES_HOST");
    if (chosen != nullptr && *chosen != '\0') {
        return chosen;
    }
    return std::string(builtServicesHost());
}

std::string_view builtServicesHost() {
    return VELKARO_SERVICES_HOST_DEFAULT;
}

std::string_view hostOfHostPort(std::string_view hostPort) {
    // Without a colon, find gives npos and substr returns the whole text; "host:8080" gives
    // "host".
    return hostPort.substr(0, hostPort.find(':'));
}

}  // namespace velkaro
