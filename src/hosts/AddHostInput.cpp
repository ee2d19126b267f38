/*
 * Carries the dialog's input to and from the text stored for an entry, and expands a range into
 * its addresses. Which fields count depends on the mode: a single host uses hostName, a range the
 * two addresses.
 */
#include "hosts/AddHostInput.h"

#include <fmt/format.h>

#include "hosts/HostRange.h"

namespace velkaro {

EntryCheck checkInput(const AddHostInput& input) {
    return input.mode == AddHostInput::Mode::Single
               ? checkHostName(input.hostName)
               : checkRange(input.firstAddress, input.lastAddress);
}

AddHostInput inputForEditing(std::string_view entryText) {
    AddHostInput input;
    if (isRangeText(entryText)) {
        input.mode = AddHostInput::Mode::Range;
        std::tie(input.firstAddress, input.lastAddress) = splitRange(entryText);
    } else {
        input.hostName = std::string(entryText);
    }
    return input;
}

std::string entryTextOf(const AddHostInput& input, bool alwaysStoreIp,
                        std::string_view resolvedAddress) {
    if (input.mode == AddHostInput::Mode::Range) {
        return fmt::format("{}{}{}", input.firstAddress, kRangeSeparator, input.lastAddress);
    }
    return alwaysStoreIp ? std::string(resolvedAddress) : input.hostName;
}

std::vector<std::string> rangeAddressesOf(const AddHostInput& input) {
    // A passed check means that both addresses split into groups, so the optionals below hold
    // values, and that their first three groups are equal, so the first address can supply them
    // for every result.
    if (checkRange(input.firstAddress, input.lastAddress) != EntryCheck::Ok) {
        return {};
    }
    const auto first = addressGroups(input.firstAddress);
    const auto last = addressGroups(input.lastAddress);
    std::vector<std::string> addresses;
    for (unsigned n = groupValue((*first)[3]); n <= groupValue((*last)[3]); ++n) {
        addresses.push_back(fmt::format("{}.{}.{}.{}", (*first)[0], (*first)[1], (*first)[2], n));
    }
    return addresses;
}

}  // namespace velkaro
