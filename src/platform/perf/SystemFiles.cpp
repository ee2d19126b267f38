/*
 * Finds a system's distribution name and install time from files below a root path.
 * distributionName passes the first release file it can read to distributionNameOf; installTime
 * takes the root's birth time and otherwise falls back on installTraceTime. Whatever cannot be
 * learned travels as an empty optional.
 */
#include "platform/perf/SystemFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/perf/ProcfsReader.h"

namespace velkaro::perf::system_files {

namespace {

constexpr std::string_view kDebianVersion = "etc/debian_version";
constexpr std::string_view kLsbRelease = "etc/lsb-release";
constexpr std::string_view kLsbId = "DISTRIB_ID=";

std::optional<std::uint32_t> positive(std::int64_t seconds) {
    // Out-of-range times are dropped because the cast would wrap: 4294967296 would become 0.
    if (seconds <= 0 || seconds > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(seconds);
}

// Birth and modification time of a file; a time the file system does not keep is absent
// (some report a birth of 0).
struct FileTimes {
    std::optional<std::uint32_t> birth;
    std::optional<std::uint32_t> modified;
};

std::optional<FileTimes> timesOf(const std::filesystem::path& file) {
    struct statx sx {};
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0) {
        return std::nullopt;
    }
    FileTimes t;
    // statx can succeed without a birth time; the returned mask tells which fields were really
    // filled in.
    if ((sx.stx_mask & STATX_BTIME) != 0) t.birth = positive(sx.stx_btime.tv_sec);
    if ((sx.stx_mask & STATX_MTIME) != 0) t.modified = positive(sx.stx_mtime.tv_sec);
    return t;
}

// A missing time gives way to a known one. std::min on the optionals themselves would prefer the
// empty one, which orders first.
std::optional<std::uint32_t> older(std::optional<std::uint32_t> a, std::optional<std::uint32_t> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

}  // namespace

std::optional<std::string> distributionNameOf(std::string_view file, std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Without a newline, find gives npos and the minimum takes the whole text.
    std::string_view line = text.substr(0, std::min(text.find('\n'), text.size()));
    if (file == kDebianVersion) return "Debian " + std::string(line);
    // "DISTRIB_ID=Foo" gives "Foo"; a first line without the prefix is used whole.
    if (file == kLsbRelease && line.starts_with(kLsbId)) line.remove_prefix(kLsbId.size());
    if (line.empty()) return std::nullopt;
    return std::string(line);
}

std::optional<std::string> distributionName(const std::filesystem::path& root) {
    for (const char* file : kReleaseFiles) {
        if (std::optional<std::string> text = procfs::readSmallFile(root / file)) {
            return distributionNameOf(file, *text);
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> installTraceTime(const std::filesystem::path& root) {
    std::optional<std::uint32_t> oldest;
    for (const char* trace : {"var/log/installer", "etc/machine-id"}) {
        if (const std::optional<FileTimes> t = timesOf(root / trace)) {
            oldest = older(oldest, older(t->birth, t->modified));
        }
    }
    return oldest;
}

std::optional<std::uint32_t> installTime(const std::filesystem::path& root) {
    // The root's modification time is not used, since adding or removing an entry in that
    // directory changes it.
    if (const std::optional<FileTimes> t = timesOf(root); t && t->birth) return t->birth;
    return installTraceTime(root);
}

}  // namespace velkaro::perf::system_files
