/*
 * Finds the configuration folder from the environment, falling back to the password database for
 * the home.
 */
#include "platform/io/ConfigHome.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace velkaro::io {

namespace {

// An empty variable counts as unset, so an empty HOME does not yield the relative path ".config".
const char* envValue(const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr || *v == '\0' ? nullptr : v;
}

std::filesystem::path homeFolder() {
    if (const char* home = envValue("HOME")) {
        return home;
    }
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    // Last resort: the result is then relative to the working directory.
    return ".";
}

}  // namespace

std::filesystem::path configHome() {
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    if (const char* xdg = envValue("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
        return xdg;
    }
    return homeFolder() / ".config";
}

}  // namespace velkaro::io
