// What this machine's tree tells about its system, and the host registry made of it.

#include <algorithm>

#include "platform/perf/ProcfsReader.h"
#include "platform/perf/ProcfsSource.h"
#include "platform/perf/SystemFiles.h"

namespace velkaro::perf {

namespace {

std::optional<std::string> firstLine(const std::filesystem::path& file) {
    std::optional<std::string> text = procfs::readSmallFile(file);
    if (!text) return std::nullopt;
    // Without a newline find gives npos, and erase throws for a position past the end; min turns
    // it into the size, which erases nothing.
    text->erase(std::min(text->find('\n'), text->size()));
    if (text->empty()) return std::nullopt;
    return text;
}

}  // namespace

// A release or BIOS date file that cannot be read leaves just its own field empty; the other facts
// are still looked up.
HostFacts ProcfsSource::hostFacts() const {
    HostFacts f;
    f.kernelRelease = firstLine(root_ / "proc/sys/kernel/osrelease");
    f.distribution = system_files::distributionName(root_);
    f.biosDate = firstLine(root_ / "sys/class/dmi/id/bios_date");
    f.installTime = system_files::installTime(root_);
    return f;
}

bool ProcfsSource::readKey(const std::string& /*machine*/, RegistryRoot root,
                           const std::string& path, RegistryValues& out) {
    // Whatever the machine name, the answer comes from the tree under root_, read afresh for each
    // key.
    return host_registry::readKey(hostFacts(), root, path, out);
}

}  // namespace velkaro::perf
