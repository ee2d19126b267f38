/*
 * Checks typed host names and address ranges and splits addresses into their groups. checkRange()
 * builds on addressGroups(), which in turn uses groupValue() for the limit of 255. The functions
 * keep no state, and messageOf() turns the result of a check into a text.
 */
#include "hosts/HostEntryRules.h"

#include <algorithm>

namespace velkaro {
namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string_view messageOf(EntryCheck check) {
    switch (check) {
        case EntryCheck::Ok:
            return "";
        case EntryCheck::InvalidHostName:
            return "Invalid Hostname, IP address or NetBIOS name";
        case EntryCheck::InvalidAddress:
            return "Invalid IP address";
        case EntryCheck::DifferentNet:
            return "IP addresses must be on the same C-net";
        case EntryCheck::InvalidRange:
            return "Invalid IP range";
    }
    return "";
}

EntryCheck checkHostName(std::string_view text) {
    // The test for empty text is needed because all_of() is true when there are no characters.
    const bool valid = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return isAsciiLetter(c) || isDigit(c) || c == '-' || c == '.';
    });
    return valid ? EntryCheck::Ok : EntryCheck::InvalidHostName;
}

// Expects digits only, as addressGroups() makes sure. "05" gives 5; "300" goes 3, 30, 300 and
// returns 256. Stopping there also keeps a long run of digits from overflowing.
unsigned groupValue(std::string_view group) {
    unsigned value = 0;
    for (char c : group) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 255) {
            return 256;  // saturates: any longer number is just as far out of range
        }
    }
    return value;
}

std::optional<std::array<std::string, 4>> addressGroups(std::string_view address) {
    if (address.empty() || std::count(address.begin(), address.end(), '.') != 3 ||
        !std::all_of(address.begin(), address.end(),
                     [](char c) { return isDigit(c) || c == '.'; })) {
        return std::nullopt;
    }
    std::array<std::string, 4> groups;
    std::size_t start = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const std::size_t dot = address.find('.', start);
        const std::size_t end = dot == std::string_view::npos ? address.size() : dot;
        groups[i] = std::string(address.substr(start, end - start));
        if (groupValue(groups[i]) > 255) {
            return std::nullopt;
        }
        start = end + 1;
    }
    return groups;
}

EntryCheck checkRange(std::string_view firstAddress, std::string_view lastAddress) {
    const auto first = addressGroups(firstAddress);
    const auto last = addressGroups(lastAddress);
    if (!first || !last) {
        return EntryCheck::InvalidAddress;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if ((*first)[i] != (*last)[i]) {
            return EntryCheck::DifferentNet;
        }
    }
    // Compared by value, not as text: "9" to "10" is a range, while "5" to "05" is not, as both
    // ends are the same address.
    if (groupValue((*first)[3]) >= groupValue((*last)[3])) {
        return EntryCheck::InvalidRange;
    }
    return EntryCheck::Ok;
}

}  // namespace velkaro
