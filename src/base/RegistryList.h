#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/RegistryKey.h"

namespace velkaro::registry {

// Registry lists: string values named with a decimal index from 0 ("Host0", "Host1", ...),
// ended by one value holding the empty string. Readers stop at the first empty (or
// missing) value or after kListLimit values; values beyond the end are left alone.
inline constexpr int kListLimit = 500;

// `pattern` is the value name with "%d" where the index goes ("Host%d"); a pattern
// without "%d" gets the index appended.
std::string listValueName(std::string_view pattern, int index);

std::vector<std::string> readList(RegistryKey& key, std::string_view pattern);

// Writes the items (at most kListLimit) and the empty value that ends the list. An empty
// item would end the list early for every reader, so the list is written up to it.
// Returns 1 when the key took the writes.
int writeList(RegistryKey& key, std::string_view pattern, const std::vector<std::string>& items);

}  // namespace velkaro::registry
