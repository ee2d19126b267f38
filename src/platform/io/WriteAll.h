#pragma once

#include <string_view>

namespace velkaro::io {

// Writes all of `data` to `fd`, going on after short writes and interruptions; false on
// the first real error.
bool writeAll(int fd, std::string_view data);

}  // namespace velkaro::io
