/*
 * Stores a list of texts as numbered string values of one open key. Reader and writer both build
 * the names with listValueName, so they must be given the same pattern to find each other's items.
 */
#include "base/RegistryList.h"

#include <fmt/format.h>

namespace velkaro::registry {

std::string listValueName(std::string_view pattern, int index) {
    std::size_t at = pattern.find("%d");
    if (at == std::string_view::npos) {
        return fmt::format("{}{}", pattern, index);
    }
    // Only the first "%d" is replaced, and at + 2 skips it: "Host%d" with 3 gives "Host3".
    return fmt::format("{}{}{}", pattern.substr(0, at), index, pattern.substr(at + 2));
}

std::vector<std::string> readList(RegistryKey& key, std::string_view pattern) {
    std::vector<std::string> items;
    for (int i = 0; i < kListLimit; ++i) {
        std::string item;
        key.readString(listValueName(pattern, i), item, "");
        if (item.empty()) {
            break;
        }
        items.push_back(std::move(item));
    }
    return items;
}

int writeList(RegistryKey& key, std::string_view pattern, const std::vector<std::string>& items) {
    int count = 0;
    for (const std::string& item : items) {
        if (count == kListLimit || item.empty()) {
            break;
        }
        if (key.writeString(listValueName(pattern, count), item) == 0) {
            return 0;
        }
        ++count;
    }
    // Three items put the end mark at index 3, which hides leftovers of a longer list. A full list
    // needs no mark, as readers stop at kListLimit.
    if (count < kListLimit && key.writeString(listValueName(pattern, count), "") == 0) {
        return 0;
    }
    return 1;
}

}  // namespace velkaro::registry
