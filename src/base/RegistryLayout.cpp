/*
 * Builds full key paths below the product root, with productKey as the one place that adds the
 * prefix.
 */
#include "base/RegistryLayout.h"

#include <fmt/format.h>

namespace velkaro::registry {

std::string productKey(std::string_view relative) {
    // Leading backslashes are dropped so that the join below does not double the separator.
    while (!relative.empty() && relative.front() == '\\') {
        relative.remove_prefix(1);
    }
    if (relative.empty()) {
        return std::string(kProductRoot);
    }
    return fmt::format("{}\\{}", kProductRoot, relative);
}

std::string ruleKey(int index) {
    return productKey(fmt::format("{}\\Rule{}", kRules, index));
}

}  // namespace velkaro::registry
