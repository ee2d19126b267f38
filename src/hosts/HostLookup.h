#pragma once

#include <string>

#include "hosts/AddHostInput.h"
#include "hosts/HostEntry.h"

namespace velkaro {

class RemoteRegistry;
namespace net {
class Resolver;
}
namespace perf {
class Source;
}

// What the Add Host look-up tells while it works, and asks between its steps.
class HostLookupProgress {
public:
    virtual ~HostLookupProgress() = default;
    // The step now in progress ("Connecting to 10.0.0.5...").
    virtual void status(const std::string& text) = 0;
    // True once nobody waits for the result (the progress window was cancelled): the
    // look-up then ends before its next step, and before the next address of a range.
    [[nodiscard]] virtual bool abandoned() const = 0;
};

struct HostLookupRequest {
    AddHostInput input;  // checked with checkInput before
    bool verify = true;
    bool alwaysStoreIp = true;
};

struct HostLookupOutcome {
    enum class End { Succeeded, Failed, Abandoned };
    End end = End::Failed;
    std::string message;          // the operator's message for a failure
    std::string resolvedAddress;  // single mode: the first address of the name
    HostEntry entry;              // its text, information and instance lists; selections 255
};

// The hosts the look-up reaches: the resolver, and the performance-data source with its
// host registry that the main window connects through.
struct HostLookupDeps {
    net::Resolver& resolver;
    perf::Source& source;
    RemoteRegistry* registry;
};

// Looks the entry up on the calling thread: resolves a single host; then, when asked to
// verify, reads the host information of the host (a range's first address), connects to
// the host or to every address of the range in turn, failing at the first that does not
// answer, and enumerates its processors, disks and network interfaces.
HostLookupOutcome lookUpHost(const HostLookupRequest& request, const HostLookupDeps& deps,
                             HostLookupProgress& progress);

}  // namespace velkaro
