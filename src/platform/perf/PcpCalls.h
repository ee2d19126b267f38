#pragma once

#include <pcp/pmapi.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/perf/CallThread.h"

namespace velkaro::perf::pcp {

// The libpcp calls that talk to a pmcd, each run on the call thread of its host context
// and waited for at most a bound, or until the calling thread is asked to stop; a call that
// outlasts its wait is left to finish there. Each returns what libpcp returns, or
// PM_ERR_TIMEOUT when the wait ended first.
//
// libpcp lets separate host contexts be used from separate threads at once (only a
// PM_CONTEXT_LOCAL context is tied to one thread, and none is made here); the current
// context (pmUseContext) belongs to the calling thread. Each host therefore has a call thread
// of its own: calls on one context run one after another, calls on different contexts in
// parallel, and a host that stops answering holds up only its own calls.

// A libpcp context, shared by the calls that use it. The last holder to let go destroys it,
// on its call thread after every call on it has returned, so a call left running never
// finds its context gone.
class Context {
public:
    Context(int handle, std::shared_ptr<CallThread> thread)
        : handle_(handle), thread_(std::move(thread)) {}
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    [[nodiscard]] int handle() const { return handle_; }
    [[nodiscard]] CallThread& thread() const { return *thread_; }

private:
    int handle_;
    std::shared_ptr<CallThread> thread_;
};
using ContextRef = std::shared_ptr<const Context>;

// A context for the host's pmcd (pmNewContext), made on `thread`, which then runs every call
// on it; `out` is set on success. libpcp waits up to 10 s for a pmcd that accepts and never
// answers, whatever PMCD_CONNECT_TIMEOUT says; the bound here holds instead.
int newContext(const std::string& host, const std::shared_ptr<CallThread>& thread,
               std::chrono::milliseconds bound, ContextRef& out);

// A metric name's identity and description; `descStatus` is pmLookupDesc's result.
struct NamedMetric {
    pmID id = PM_ID_NULL;
    int descStatus = PM_ERR_NAME;
    pmDesc desc{};
};
// pmLookupName of every name and pmLookupDescs of those found (two requests), in one wait;
// the number of names found, or libpcp's error.
int lookupNames(const ContextRef& context, const std::vector<std::string>& names,
                std::chrono::milliseconds bound, std::vector<NamedMetric>& out);

// The instances of a domain (pmGetInDom), as (id, name) in libpcp's order.
int instanceDomain(const ContextRef& context, pmInDom domain, std::chrono::milliseconds bound,
                   std::vector<std::pair<int, std::string>>& out);

// What a fetch asks of an instance domain: every instance, or only those listed (none when
// the list is empty). The context keeps it for later fetches.
struct ProfileEntry {
    pmInDom domain = PM_INDOM_NULL;
    bool all = true;
    std::vector<int> instances;
};
// pmFetch of the metrics after the profile entries are applied; `out` owns the result, to be
// freed with pmFreeResult.
int fetch(const ContextRef& context, const std::vector<pmID>& ids,
          const std::vector<ProfileEntry>& profile, std::chrono::milliseconds bound,
          pmResult*& out);

// A bound from a time-out variable of the environment (seconds, fractions allowed), or
// `fallback` when it is unset or not a positive number.
std::chrono::milliseconds boundFromEnvironment(const char* variable,
                                               std::chrono::milliseconds fallback);

}  // namespace velkaro::perf::pcp
