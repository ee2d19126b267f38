#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velkaro::perf::system_files {

// What a machine's files tell about its system beyond /proc, read below `root` ("/" for
// this machine, a captured tree in tests).

// The distribution's name as PCP's Linux agent gives it (kernel.uname.distro), so that a
// machine reads the same through /proc and through PCP: the first line of the first of
// the agent's release files that exists (kReleaseFiles, in that order). Nothing when none
// exists or the one found says nothing; PCP then answers "?".
std::optional<std::string> distributionName(const std::filesystem::path& root);
// The name a release file of kReleaseFiles gives, from its text.
std::optional<std::string> distributionNameOf(std::string_view file, std::string_view text);

inline constexpr const char* kReleaseFiles[] = {
    "etc/debian_version",    "etc/oracle-release", "etc/fedora-release", "etc/redhat-release",
    "etc/slackware-version", "etc/SuSE-release",   "etc/lsb-release"};
// What PCP's agent answers when it knows no name.
inline constexpr std::string_view kUnknownDistribution = "?";

// When the system was installed, in seconds since 1970: the root file system's birth
// time, else the oldest trace an installation leaves (installTraceTime). Nothing when
// nothing is known.
std::optional<std::uint32_t> installTime(const std::filesystem::path& root);
// The oldest time of /var/log/installer (the Debian installer's logs) and /etc/machine-id
// (written once, when the system is set up): of each its birth or modification time,
// whichever is older, since a copied system keeps modification times but not births.
std::optional<std::uint32_t> installTraceTime(const std::filesystem::path& root);

}  // namespace velkaro::perf::system_files
