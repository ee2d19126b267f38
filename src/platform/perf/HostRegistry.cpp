/*
 * Answers registry-style reads from facts already gathered about a host, without querying anything
 * itself. readKey matches the root and path, then turns each fact present into a typed value
 * through stringValue or dwordValue. splitRelease and shortBiosDate reshape the raw release and
 * firmware date on the way. No state is kept between calls.
 */
#include "platform/perf/HostRegistry.h"

#include <algorithm>
#include <cctype>

#include "platform/perf/CounterPath.h"

namespace velkaro::perf::host_registry {

RegistryValue stringValue(std::string text) {
    RegistryValue v;
    v.kind = RegistryValue::Kind::String;
    v.text = std::move(text);
    return v;
}

RegistryValue dwordValue(std::uint32_t value) {
    RegistryValue v;
    v.kind = RegistryValue::Kind::Dword;
    v.dword = value;
    return v;
}

std::pair<std::string, std::string> splitRelease(const std::string& release) {
    const std::size_t first = release.find('.');
    if (first == std::string::npos) return {release, ""};
    const std::size_t second = release.find('.', first + 1);
    if (second == std::string::npos) return {release, ""};
    // The second dot goes to neither half: in "6.1.0-18-amd64" it is at index 3, so the halves are
    // indexes 0 to 2 and 4 onward.
    return {release.substr(0, second), release.substr(second + 1)};
}

std::optional<std::string> shortBiosDate(const std::string& firmwareDate) {
    auto digits = [&](std::size_t from, std::size_t n) {
        // Checked before the iterators are formed, which would otherwise run past the end of a
        // short string.
        if (firmwareDate.size() < from + n) return false;
        return std::all_of(firmwareDate.begin() + static_cast<std::ptrdiff_t>(from),
                           firmwareDate.begin() + static_cast<std::ptrdiff_t>(from + n),
                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    };
    // The length test has to precede the indexing of positions 2 and 5.
    const bool shape = digits(0, 2) && firmwareDate.size() > 5 && firmwareDate[2] == '/' &&
                       digits(3, 2) && firmwareDate[5] == '/';
    if (!shape) return std::nullopt;
    if (firmwareDate.size() == 10 && digits(6, 4)) {
        // "12/03/2001" keeps "12/03/" and adds the two characters from index 8, "01".
        return firmwareDate.substr(0, 6) + firmwareDate.substr(8, 2);
    }
    if (firmwareDate.size() == 8 && digits(6, 2)) return firmwareDate;
    return std::nullopt;
}

bool readKey(const HostFacts& facts, RegistryRoot root, const std::string& path,
             RegistryValues& out) {
    // Cleared before any test, so a refused key cannot leave an earlier read's values behind.
    out.clear();
    if (root != RegistryRoot::LocalMachine) return false;
    if (equalNoCase(path, kVersionKey)) {
        if (facts.kernelRelease) {
            auto [version, build] = splitRelease(*facts.kernelRelease);
            out["CurrentVersion"] = stringValue(version);
            // Without a second dot the build is empty, yet the value is still present.
            out["CurrentBuildNumber"] = stringValue(build);
        }
        if (facts.distribution) out["CurrentType"] = stringValue(*facts.distribution);
        if (facts.installTime) out["InstallDate"] = dwordValue(*facts.installTime);
        return true;
    }
    if (equalNoCase(path, kSystemKey)) {
        if (facts.biosDate) {
            // A date of another shape drops only this value; the key still opens.
            if (auto date = shortBiosDate(*facts.biosDate))
                out["SystemBiosDate"] = stringValue(*date);
        }
        return true;
    }
    return false;
}

}  // namespace velkaro::perf::host_registry
