#pragma once

#include <string>

#include "cli/Commands.h"

namespace velkaro {
class AppSettings;
}

namespace velkaro::cli {

// Loads the settings of the context's folder into `settings` without ever writing them.
// Returns the settings file's problem (a folder or file refused) and loads nothing then;
// empty when the settings were loaded.
std::string readSettings(const Context& context, AppSettings& settings);

}  // namespace velkaro::cli
