#pragma once

#include <string>

#include "hosts/HostEntry.h"

namespace velkaro {

// The Host List dialog's Information texts of an entry. A host tells what its source can
// know: a PCP host has a version but neither an installation nor a BIOS date, so each text
// is shown when it is known and left empty otherwise.
struct EntryInformationTexts {
    std::string windows;    // as stored
    std::string installed;  // "Sat, Sep 15, 2001 (14:02:11)" in local time; empty for 0
    std::string bios;       // the BIOS date as "Sat, Sep 15, 2001"; empty when unreadable
    // The group is enabled when at least one text is known.
    [[nodiscard]] bool anyKnown() const {
        return !windows.empty() || !installed.empty() || !bios.empty();
    }

    friend bool operator==(const EntryInformationTexts&, const EntryInformationTexts&) = default;
};

EntryInformationTexts entryInformation(const HostEntry& entry);

}  // namespace velkaro
