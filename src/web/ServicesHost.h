#pragma once

#include <string>
#include <string_view>

namespace velkaro {

// The maker's web server, host[:port]: the build's setting, unless the environment
// variable VELKARO_SERVICES_HOST names another (for tests and staging).
std::string servicesHost();
// The build's setting alone.
std::string_view builtServicesHost();

// The host name of "host[:port]".
std::string_view hostOfHostPort(std::string_view hostPort);

}  // namespace velkaro
