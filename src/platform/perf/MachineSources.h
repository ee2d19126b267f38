#pragma once

#include "platform/perf/PcpSource.h"
#include "platform/perf/ProcfsSource.h"
#include "platform/perf/SourceRouter.h"

namespace velkaro::perf {

// The sources a program watches real machines with: this machine through /proc, every
// other host through PCP, and the router that picks between them.
struct MachineSources {
    explicit MachineSources(const Clock& clock, SourceMode mode = SourceMode::Auto)
        : procfs(clock), router(SourceBackend{&procfs, &procfs}, SourceBackend{&pcp, &pcp}) {
        router.setMode(mode);
    }
    MachineSources(const MachineSources&) = delete;
    MachineSources& operator=(const MachineSources&) = delete;

    ProcfsSource procfs;
    PcpSource pcp;
    SourceRouter router;
};

}  // namespace velkaro::perf
