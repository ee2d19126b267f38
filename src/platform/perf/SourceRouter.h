#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/perf/HandleTable.h"
#include "platform/perf/Source.h"
#include "platform/registry/RegistryValue.h"

namespace velkaro::perf {

// Which real source serves hosts that no scripted source claims.
enum class SourceMode {
    Auto,    // this machine through procfs, every other host through PCP
    Procfs,  // every host through procfs (this machine's own figures)
    Pcp,     // every host through PCP, this machine included
};
// "auto", "procfs", "pcp" (any case); false for anything else.
bool parseSourceMode(const std::string& text, SourceMode& out);

// A source and its host registry, as the router sees them.
struct SourceBackend {
    Source* source = nullptr;
    RemoteRegistry* registry = nullptr;
};

// Tells whether a routed backend serves a machine (a name or an address as given).
using ServesMachine = std::function<bool(const std::string& machine)>;

// Sends every call to the source that serves its machine: machines that an added route
// claims to its backend, this machine's addresses ("localhost", ".", 127.0.0.0/8, the
// addresses of its interfaces, its host name) to the local source, every other machine
// to the remote source. A query takes the source of the first counter added to it (and may
// hold counters of several sources).
class SourceRouter : public Source, public RemoteRegistry {
public:
    SourceRouter(SourceBackend local, SourceBackend remote);

    void setMode(SourceMode mode) { mode_.store(mode); }
    [[nodiscard]] SourceMode mode() const { return mode_.load(); }
    // Machines that `serves` claims go to `backend`, whatever the mode; routes added
    // first are asked first. Tests and demos bring their own hosts this way.
    void addRoute(SourceBackend backend, ServesMachine serves);
    // Addresses taken as this machine besides the ones found on its interfaces.
    void addLocalAddress(const std::string& address);
    [[nodiscard]] bool isLocal(const std::string& machine) const;
    // Whether calls for `machine` go to the remote source (no route claims it, and the
    // mode does not send it to the local one).
    [[nodiscard]] bool goesToRemote(const std::string& machine) const;

    Status connectMachine(const std::string& machine) override;
    Status openQuery(QueryHandle& query) override;
    Status closeQuery(QueryHandle query) override;
    Status addCounter(QueryHandle query, const std::string& path, CounterHandle& counter) override;
    bool collectsEveryProcess(const std::string& machine) override;
    Status formattedArray(CounterHandle counter, std::vector<InstanceValue>& out) override;
    Status removeCounter(CounterHandle counter) override;
    Status collectQueryData(QueryHandle query) override;
    Status formattedLarge(CounterHandle counter, std::int64_t& value) override;
    Status lookupNameByIndex(const std::string& machine, std::uint32_t index,
                             std::string& name) override;
    Status enumObjects(const std::string& machine) override;
    Status enumObjectItems(const std::string& machine, const std::string& object,
                           std::vector<std::string>& instances,
                           std::vector<std::string>& counters) override;
    bool readKey(const std::string& machine, RegistryRoot root, const std::string& path,
                 RegistryValues& out) override;

private:
    struct Part {
        Source* source;
        QueryHandle query;
    };
    struct Query {
        std::vector<Part> parts;  // one per source the query's counters came from
    };
    struct Counter {
        Source* source = nullptr;
        CounterHandle handle = 0;  // the backend's handle
    };

    SourceBackend route(const std::string& machine) const;
    // The backend counter behind a handle of ours, or nothing (a source of nullptr).
    Counter backendCounter(CounterHandle counter);
    bool isLocalLocked(const std::string& machine) const;  // under lock_

    SourceBackend local_;
    SourceBackend remote_;
    std::atomic<SourceMode> mode_{SourceMode::Auto};
    std::set<std::string> localAddresses_;  // under lock_
    // The interfaces' own addresses, asked of the kernel only for a machine that none of
    // the names above answers for: "localhost" needs no netlink round trip.
    mutable std::optional<std::set<std::string>> interfaceAddresses_;  // under lock_
    // The last machine asked about and the answer: the Top 10 adds a counter per process,
    // all for one machine. Forgotten when an address is added.
    mutable std::optional<std::pair<std::string, bool>> lastLocal_;  // under lock_
    mutable std::mutex lock_;
    struct Route {
        SourceBackend backend;
        ServesMachine serves;
    };
    std::vector<Route> routes_;
    HandleTable<Query, Counter> handles_;  // under lock_
};

}  // namespace velkaro::perf
