#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/registry/RegistryValue.h"

namespace velkaro::perf {

// What a source can tell about a host's system, each part absent when it cannot know it.
struct HostFacts {
    std::optional<std::string> kernelRelease;  // "6.1.0-18-amd64"
    std::optional<std::string> distribution;   // "Debian 12.11" (system_files::distributionName)
    std::optional<std::string> biosDate;       // as the firmware gives it: "MM/DD/YYYY"
    std::optional<std::uint32_t> installTime;  // seconds since 1970, UTC
};

// The registry keys the monitor reads on a host, made of its facts:
//   SOFTWARE\Microsoft\Windows NT\CurrentVersion: CurrentVersion (release major.minor, "6.1"),
//     CurrentBuildNumber (the rest, "0-18-amd64"), CurrentType (the distribution), InstallDate
//     (DWORD); HARDWARE\DESCRIPTION\System: SystemBiosDate ("MM/DD/YY").
// A key opens whenever the host was reached; a fact it lacks leaves its value out.
namespace host_registry {

constexpr const char* kVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* kSystemKey = "HARDWARE\\DESCRIPTION\\System";

// False (and `out` empty) for any other key or root.
bool readKey(const HostFacts& facts, RegistryRoot root, const std::string& path,
             RegistryValues& out);

// "6.1.0-18-amd64" -> {"6.1", "0-18-amd64"}; a release without a second dot gives
// {"major.minor", ""}; one without any dot gives {release, ""}.
std::pair<std::string, std::string> splitRelease(const std::string& release);

// "12/03/2001" -> "12/03/01"; a date already of the form MM/DD/YY is kept; anything else
// gives nothing.
std::optional<std::string> shortBiosDate(const std::string& firmwareDate);

RegistryValue stringValue(std::string text);
RegistryValue dwordValue(std::uint32_t value);

}  // namespace host_registry

}  // namespace velkaro::perf
