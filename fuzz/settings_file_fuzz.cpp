// Feeds arbitrary bytes to the settings-file parser. Besides not crashing, whatever it
// reads must survive being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/registry/SettingsText.h"

namespace {

// Keys match as the registry matches them: an implied parent key may come back spelled
// as its first written child spells it. Values must come back exactly.
bool sameTree(const velkaro::RegistryKeys& a, const velkaro::RegistryKeys& b) {
    if (a.size() != b.size()) {
        return false;
    }
    velkaro::KeyNameLess less;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (less(i->first, j->first) || less(j->first, i->first) || !(i->second == j->second)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    velkaro::ParsedSettings first = velkaro::parseSettingsText(text);
    std::string written = velkaro::formatSettingsText(first.keys);
    velkaro::ParsedSettings second = velkaro::parseSettingsText(written);
    if (!second.badLines.empty() || !sameTree(first.keys, second.keys)) {
        std::abort();
    }
    return 0;
}
