// What this machine's tree tells about its system, and the host registry made of it.

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/perf/ProcfsReader.h"
#include "platform/perf/ProcfsSource.h"

namespace velkaro::perf {

namespace {

std::optional<std::string> firstLine(const std::filesystem::path& file) {
    std::optional<std::string> text = procfs::readSmallFile(file);
    if (!text) return std::nullopt;
    text->erase(std::min(text->find('\n'), text->size()));
    if (text->empty()) return std::nullopt;
    return text;
}

// PRETTY_NAME of an os-release file, its quotes and escapes removed.
std::optional<std::string> prettyName(const std::filesystem::path& file) {
    const std::optional<std::string> text = procfs::readSmallFile(file);
    if (!text) return std::nullopt;
    std::size_t at = 0;
    while (at < text->size()) {
        std::size_t end = text->find('\n', at);
        if (end == std::string::npos) end = text->size();
        const std::string line = text->substr(at, end - at);
        at = end + 1;
        if (!line.starts_with("PRETTY_NAME=")) continue;
        std::string v = line.substr(12);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
            v = v.substr(1, v.size() - 2);
        }
        std::string out;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '\\' && i + 1 < v.size()) ++i;
            out += v[i];
        }
        if (!out.empty()) return out;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> birthTime(const std::filesystem::path& dir) {
    struct statx sx {};
    if (::statx(AT_FDCWD, dir.c_str(), 0, STATX_BTIME, &sx) != 0) return std::nullopt;
    if ((sx.stx_mask & STATX_BTIME) == 0 || sx.stx_btime.tv_sec <= 0) return std::nullopt;
    return static_cast<std::uint32_t>(sx.stx_btime.tv_sec);
}

}  // namespace

HostFacts ProcfsSource::hostFacts() const {
    HostFacts f;
    f.kernelRelease = firstLine(root_ / "proc/sys/kernel/osrelease");
    f.prettyName = prettyName(root_ / "etc/os-release");
    if (!f.prettyName) f.prettyName = prettyName(root_ / "usr/lib/os-release");
    f.biosDate = firstLine(root_ / "sys/class/dmi/id/bios_date");
    f.installTime = birthTime(root_);
    return f;
}

bool ProcfsSource::readKey(const std::string& /*machine*/, RegistryRoot root,
                           const std::string& path, RegistryValues& out) {
    return host_registry::readKey(hostFacts(), root, path, out);
}

}  // namespace velkaro::perf
