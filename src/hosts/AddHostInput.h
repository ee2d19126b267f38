#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hosts/HostEntryRules.h"

namespace velkaro {

// What the operator typed into the Add Host dialog.
struct AddHostInput {
    enum class Mode { Single, Range };
    Mode mode = Mode::Single;
    std::string hostName;
    std::string firstAddress;
    std::string lastAddress;

    friend bool operator==(const AddHostInput&, const AddHostInput&) = default;
};

// The check of the mode in use: the host name, or the two addresses of the range.
EntryCheck checkInput(const AddHostInput& input);

// The form an entry opens with for editing: a range split at its first " - ", anything
// else as the host name.
AddHostInput inputForEditing(std::string_view entryText);

// The text stored for a looked-up entry: "first - last" for a range; the resolved address
// for a single host when the operator asked to store addresses; the name as typed otherwise.
std::string entryTextOf(const AddHostInput& input, bool alwaysStoreIp,
                        std::string_view resolvedAddress);

// The addresses of a range, first to last: the first address's three groups as typed and
// each last group as a number ("10.0.0.05" to "10.0.0.7" -> 10.0.0.5, 10.0.0.6, 10.0.0.7).
// None unless the range passes its check.
std::vector<std::string> rangeAddressesOf(const AddHostInput& input);

}  // namespace velkaro
