/*
 * Collects setting writes in call order, each checked against the kind its entry declares;
 * returning the object lets calls be chained.
 */
#include "base/SettingWrites.h"

#include <cassert>

namespace velkaro {

SettingWrites& SettingWrites::word(SettingId id, std::uint32_t value) {
    const bool matches = settingEntry(id).kind == SettingKind::Word;
    assert(matches && "a text value written as a word");
    // Where assertions are compiled out, a mismatched write is dropped here and the chain goes on.
    if (matches) {
        writes_.push_back(Write{id, value, {}});
    }
    return *this;
}

SettingWrites& SettingWrites::text(SettingId id, std::string value) {
    const bool matches = settingEntry(id).kind == SettingKind::Text;
    assert(matches && "a word value written as a text");
    if (matches) {
        writes_.push_back(Write{id, 0, std::move(value)});
    }
    return *this;
}

}  // namespace velkaro
