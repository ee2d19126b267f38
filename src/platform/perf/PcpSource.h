#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/perf/CounterKinds.h"
#include "platform/perf/CounterPath.h"
#include "platform/perf/HandleTable.h"
#include "platform/perf/HostRegistry.h"
#include "platform/perf/RateCounter.h"
#include "platform/perf/Source.h"
#include "platform/registry/RegistryValue.h"

namespace velkaro::perf {

namespace pcp {
struct HostContext;
struct Counter;
}  // namespace pcp

// Counters of other hosts through Performance Co-Pilot: a libpcp client of each host's
// pmcd (TCP 44321). One collection of a query is one pmFetch per host for all its counters.
//
// Each host's context has a call thread of its own (PcpCalls.h), on which its libpcp calls
// run one after another. Each wait for one is bounded by the connect or request time-out, and
// ends when the calling thread is asked to stop (currentThreadStop); a call that outlasts its
// wait finishes there on its own. The time-outs are set for the whole process by the first
// PcpSource unless PMCD_CONNECT_TIMEOUT / PMCD_REQUEST_TIMEOUT are already in the
// environment; that first construction also does libpcp's process-wide set-up, so make it
// before other threads run (any later PcpSource may be made on any thread).
//
// Threads. Every call is safe from any thread. Calls on one PcpSource are serialised by its
// own lock, held while it waits for libpcp, so a silent host delays the other calls on the
// same source for up to one bounded wait. Different PcpSource objects share nothing: their
// calls run in parallel, and one source's frozen host never delays another source. To watch
// many hosts at once, give each host a PcpSource of its own and call each from whichever
// worker thread samples it:
//
//     auto source = std::make_unique<PcpSource>();          // one per host
//     source->connectMachine("10.0.0.7");                    // its context and call thread
//     source->openQuery(q);
//     source->addCounter(q, "\\\\10.0.0.7\\Processor(_Total)\\% Processor Time", c);
//     source->collectQueryData(q);                           // one pmFetch
//     source->formattedLarge(c, value);
//
// A source may move between worker threads from one call to the next, and may be destroyed
// while a call of it is still stuck inside libpcp (its thread ends when the call returns).
// Each context holds one socket (libpcp refuses socket numbers of 1024 and above) and one
// thread, idle between calls; a reconnection gets a new thread, so it never queues behind a
// call still stuck on the lost connection.
class PcpSource : public Source, public RemoteRegistry {
public:
    struct Options {
        std::chrono::seconds connectTimeout{3};
        std::chrono::seconds requestTimeout{5};
        // How old the processes of the latest fetch for all of them may be to serve as the
        // host's process list (only new processes' names are then asked for): about the
        // time between one sample's last collection and the next sample's process list.
        std::chrono::milliseconds processListAge{1000};
    };
    PcpSource();
    explicit PcpSource(Options options);
    ~PcpSource() override;
    PcpSource(const PcpSource&) = delete;
    PcpSource& operator=(const PcpSource&) = delete;

    Status connectMachine(const std::string& machine) override;
    Status openQuery(QueryHandle& query) override;
    Status closeQuery(QueryHandle query) override;
    Status addCounter(QueryHandle query, const std::string& path, CounterHandle& counter) override;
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
    // Kernel release and distribution of the host (no firmware date or install time: PCP
    // does not export them); false when the host cannot be reached.
    bool hostFacts(const std::string& machine, HostFacts& out);

    // pmFetch calls made so far (a collection makes one per host).
    [[nodiscard]] long fetches() const { return fetches_.load(); }
    // Requests to a pmcd that waited for its answer, so far: connections, name and descriptor
    // look-ups, instance lists and fetches.
    [[nodiscard]] long roundTrips() const { return roundTrips_.load(); }

private:
    struct Query {
        int collections = 0;
    };

    // The live context of the machine, connecting when there is none; nullptr on failure
    // with `status` set.
    pcp::HostContext* host(const std::string& machine, Status& status);
    // Picks the instance the counter reads on the host (or all of them for "_Total").
    void placeCounter(pcp::HostContext& h, pcp::Counter& c, const CounterPath& path, bool total,
                      bool perProcess);
    // The host's processors and disks, asked once; 1 when the host does not say.
    std::int64_t hostCores(pcp::HostContext& h);
    std::uint64_t countDisks(pcp::HostContext& h);
    // One fetch of the host's processors, disks and interfaces; whether each interface is up,
    // by instance id (empty when the host does not say).
    std::map<int, bool> fetchFacts(pcp::HostContext& h);
    Status collectHost(pcp::HostContext& h, const std::vector<pcp::Counter*>& counters);
    bool instancesOf(pcp::HostContext& h, const std::string& object, std::vector<std::string>& out,
                     Status& status);
    bool processInstances(pcp::HostContext& h, std::vector<std::string>& out, Status& status);
    // Whether each interface is up, by instance id; empty when the host does not say.
    std::map<int, bool> interfacesUp(pcp::HostContext& h);
    // The host's processes by name. `fromLatestFetch`: from the processes of a recent fetch
    // for all of them, asking only for new ones' names, instead of one fetch of every name.
    bool refreshProcesses(pcp::HostContext& h, Status& status, bool fromLatestFetch);

    std::mutex mutex_;  // the tables and host contexts below, and the calls on them
    std::chrono::milliseconds connectBound_{0};
    std::chrono::milliseconds requestBound_{0};
    std::chrono::milliseconds processListAge_{0};
    std::map<std::string, std::unique_ptr<pcp::HostContext>> hosts_;
    HandleTable<Query, std::unique_ptr<pcp::Counter>> handles_;
    std::atomic<long> fetches_{0};
    std::atomic<long> roundTrips_{0};
};

}  // namespace velkaro::perf
