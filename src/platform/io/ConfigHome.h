#pragma once

#include <filesystem>

namespace velkaro::io {

// The user's configuration folder by the XDG rules: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config (the home from $HOME, else the password database).
std::filesystem::path configHome();

}  // namespace velkaro::io
