#pragma once

#include <optional>
#include <string_view>

namespace velkaro::res {

// The program's string table: message texts and control tooltips by number. A control
// whose number has no entry has no tooltip.
std::optional<std::string_view> stringResource(int id);

}  // namespace velkaro::res
