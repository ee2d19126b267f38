#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/SettingsTable.h"

namespace velkaro {

// The values a page confirms, in the order the page writes them; AppSettings::save
// writes them through the settings table.
//
//   SettingWrites writes;
//   writes.word(SettingId::Top10Active, copy.top10Active)
//       .word(SettingId::QueryInterval, copy.queryInterval);
//   settings.save(store, writes);
class SettingWrites {
public:
    struct Write {
        SettingId id;
        std::uint32_t word = 0;
        std::string text;
    };

    // A value of the other kind than its entry is a mistake of the caller: it is left out.
    SettingWrites& word(SettingId id, std::uint32_t value);
    SettingWrites& text(SettingId id, std::string value);

    [[nodiscard]] const std::vector<Write>& writes() const { return writes_; }

private:
    std::vector<Write> writes_;
};

}  // namespace velkaro
