#pragma once

#include "platform/perf/PcpSource.h"
#include "platform/perf/ProcfsSource.h"
#include "platform/perf/SourceRouter.h"
#include "platform/time/Clock.h"

namespace velkaro::perf {

// The sources of a program run, wired together: this machine through procfs, every other
// host through PCP, behind one router (which is also the host registry). Make it before
// starting threads: the PCP source sets libpcp's time-outs in the environment.
class DefaultSources {
public:
    explicit DefaultSources(const Clock& clock)
        : procfs_(clock), router_(SourceBackend{&procfs_, &procfs_}, SourceBackend{&pcp_, &pcp_}) {}
    DefaultSources(const DefaultSources&) = delete;
    DefaultSources& operator=(const DefaultSources&) = delete;

    SourceRouter& router() { return router_; }
    ProcfsSource& procfs() { return procfs_; }
    PcpSource& pcp() { return pcp_; }

private:
    ProcfsSource procfs_;
    PcpSource pcp_;
    SourceRouter router_;
};

}  // namespace velkaro::perf
