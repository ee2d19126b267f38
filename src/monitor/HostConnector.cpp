/*
 * Turns a host name or address into a query with counters that can be sampled. resolveHost finds
 * the address, which then names the machine in the performance calls, and buildCounters opens a
 * query, fills the instance boxes and adds the counters to a fresh CounterSet. Only connecting,
 * opening the query and adding the uptime counter can fail a build; the results of later additions
 * do not end it. Once a CounterSet is in use, changeInstance swaps the counters of one box within
 * the same query.
 */
#include "monitor/HostConnector.h"

#include <algorithm>
#include <span>

#include "monitor/BoxModels.h"
#include "monitor/ConnectionControl.h"
#include "monitor/CounterPaths.h"
#include "monitor/MonitorMessages.h"
#include "monitor/MonitorState.h"
#include "monitor/ProblemReporter.h"
#include "platform/net/Resolver.h"
#include "platform/perf/CounterNames.h"
#include "records/EventLog.h"

namespace velkaro {

namespace m = messages;
namespace ix = perf::index;
using perf::Status;

namespace {

const std::string kTotal = "_Total";
// Passed for objects that are addressed here without an instance, such as System and Memory.
const std::optional<std::string> kNoInstance = std::nullopt;

// A counter that follows the choice in an instance box.
struct BoxCounter {
    // A pointer to the CounterSet member that holds the handle, so that one constant table serves
    // whichever CounterSet is being built or changed.
    perf::CounterHandle CounterSet::*handle;
    std::uint32_t object;
    std::uint32_t counter;
};

constexpr BoxCounter kProcessorCounters[] = {
    {&CounterSet::cpuLoad, ix::Processor, ix::ProcessorTime}};
constexpr BoxCounter kDiskCounters[] = {
    {&CounterSet::diskReadRate, ix::PhysicalDisk, ix::DiskReadBytesPerSec},
    {&CounterSet::diskWriteRate, ix::PhysicalDisk, ix::DiskWriteBytesPerSec},
    {&CounterSet::diskReadBusy, ix::PhysicalDisk, ix::DiskReadTime},
    {&CounterSet::diskWriteBusy, ix::PhysicalDisk, ix::DiskWriteTime}};
constexpr BoxCounter kNetworkCounters[] = {
    {&CounterSet::netReceive, ix::NetworkInterface, ix::BytesReceivedPerSec},
    {&CounterSet::netSend, ix::NetworkInterface, ix::BytesSentPerSec}};

// In the order of InstanceBox.
constexpr std::span<const BoxCounter> kBoxCounters[] = {kProcessorCounters, kDiskCounters,
                                                        kNetworkCounters};

// The enumerator's value is the index, without a range check, so each InstanceBox value needs its
// row in kBoxCounters at the same position.
std::span<const BoxCounter> countersOf(InstanceBox box) {
    return kBoxCounters[static_cast<std::size_t>(box)];
}

// The host's instance name for a box's text: "All" stands for "_Total", and the network
// box shows "/" where the host's names have "_".
std::string instanceOf(InstanceBox box, std::string text) {
    // This branch returns before the "All" test, so an interface is never turned into "_Total".
    // The text "eth/0" becomes "eth_0".
    if (box == InstanceBox::Network) {
        std::replace(text.begin(), text.end(), '/', '_');
        return text;
    }
    return text == "All" ? kTotal : text;
}

}  // namespace

// Both texts are in and out: on success the address is filled in and the host text may be replaced
// by a name. On failure the result is posted but connectState is left to the caller, unlike in
// failConnection.
int HostConnector::resolveHost(std::string& hostText, std::string& addressText) {
    // The socket layer needs no start-up or clean-up here, so only the look-up can fail.
    const std::optional<std::string> address = d_.resolver.resolve(hostText);
    if (!address) {
        d_.log.write(EventCategory::Problem, m::kEventUnableToResolve, {hostText});
        d_.problems.reportProblem(formatMessage(m::kCouldNotResolve, {hostText}));
        d_.control.postResult(ConnectionResult::Failed);
        return -1;
    }
    addressText = *address;
    // The texts are equal when the host was given as an address. A reverse look-up that finds no
    // name is no failure; the address then goes on serving as the host text.
    if (hostText == addressText) {
        if (std::optional<std::string> name = d_.resolver.reverse(addressText)) {
            hostText = *name;
        }
    }
    return 0;
}

void HostConnector::failConnection(const std::string& event, const std::string& message) {
    if (!ProblemReporter::stopping()) {
        // The event is already formatted, so it goes in as the argument of "%s"; a percent sign
        // inside it is then not taken for a placeholder. While the program is stopping, nothing is
        // logged or reported, but the result is still posted.
        d_.log.write(EventCategory::Problem, "%s", {event});
        d_.problems.reportProblem(message);
    }
    d_.control.postResult(ConnectionResult::Failed);
    d_.state.connectState = ConnectState::Failed;
}

// The query has to be open before any counter is added, as each addition names fresh.query. After
// that the build succeeds even when the host lacks some of the counters.
bool HostConnector::buildCounters(const std::string& hostText, const std::string& addressText,
                                  CounterSet& fresh) {
    if (!openQuery(hostText, addressText, fresh)) {
        return false;
    }
    const std::string& a = addressText;
    d_.boxes.fillInstanceBox(InstanceBox::Processor, instancesOf(a, ix::Processor), true);
    // Read once for each build, so a change of the setting takes effect with the next connection
    // and leaves the current counters alone.
    if (top10Only_.load()) {
        addBoxCounters(InstanceBox::Processor, a, kTotal, fresh, Previous::None);
    } else {
        addSystemCounters(a, fresh);
        d_.boxes.fillInstanceBox(InstanceBox::Disk, instancesOf(a, ix::PhysicalDisk), false);
        addBoxCounters(InstanceBox::Disk, a, kTotal, fresh, Previous::None);
        setUpNetwork(a, fresh);
    }
    probeIoCounters(a, fresh.query);
    // Comes after the probe, which settles whether the IO items are offered, as the choice to
    // restore may be one of them.
    d_.boxes.restoreTop10Choice();
    return true;
}

// Connects, opens the query and adds the uptime counter, the one addition that decides.
bool HostConnector::openQuery(const std::string& hostText, const std::string& addressText,
                              CounterSet& fresh) {
    d_.view.showStatus(formatMessage(m::kConnectingTo, {addressText}));
    if (d_.source.connectMachine(addressText) != perf::kSuccess) {
        failConnection(formatMessage(m::kEventErrorConnecting, {hostText, addressText}),
                       formatMessage(m::kUnableToConnect, {hostText}));
        return false;
    }
    if (d_.source.openQuery(fresh.query) != perf::kSuccess) {
        failConnection(formatMessage(m::kEventNoQuery, {hostText, addressText}), m::kNoQuery);
        return false;
    }
    // Set as soon as the query exists, because abandon closes only a set marked open. The two
    // failures above have no query to close.
    fresh.open = true;
    d_.view.showStatus(formatMessage(m::kQuerying, {addressText}));
    const Status uptime = d_.paths.addCounter(fresh.query, addressText, ix::System,
                                              ix::SystemUpTime, kNoInstance, fresh.uptime);
    if (uptime != perf::kSuccess) {
        abandon(fresh);
        failConnection(formatMessage(m::kEventUnableToQuery, {hostText, addressText}),
                       formatMessage(m::kLostAddCounter, {std::int64_t{uptime}}));
        return false;
    }
    return true;
}

// Clearing the flag makes a second call harmless, and a set whose query was never opened is passed
// over.
void HostConnector::abandon(CounterSet& fresh) {
    if (fresh.open) {
        d_.source.closeQuery(fresh.query);
        fresh.open = false;
    }
}

std::vector<std::string> HostConnector::instancesOf(const std::string& machine,
                                                    std::uint32_t object) {
    std::vector<std::string> instances;
    // A failed listing counts as an empty one, and entries written before the failure are dropped,
    // so the box gets either the whole list or nothing.
    if (d_.paths.enumInstances(machine, object, instances) != perf::kSuccess) {
        instances.clear();
    }
    return instances;
}

// Added without checking: a counter that is missing shows up as a failed or missing value.
void HostConnector::addSystemCounters(const std::string& a, CounterSet& c) {
    addBoxCounters(InstanceBox::Processor, a, kTotal, c, Previous::None);
    // A host without the System counter for processes is asked for the one of the Objects object
    // instead. The handle lands in the same field, and processesFromObjects records which object
    // it came from.
    if (d_.paths.addCounter(c.query, a, ix::System, ix::Processes, kNoInstance, c.processes) ==
        perf::PDH_CSTATUS_NO_COUNTER) {
        d_.paths.addCounter(c.query, a, ix::Objects, ix::Processes, kNoInstance, c.processes);
        c.processesFromObjects = true;
    }
    d_.paths.addCounter(c.query, a, ix::Process, ix::ThreadCount, kTotal, c.threads);
    d_.paths.addCounter(c.query, a, ix::Memory, ix::CommittedBytes, kNoInstance, c.memUsed);
    d_.paths.addCounter(c.query, a, ix::Memory, ix::PagesPerSec, kNoInstance, c.memPages);
    d_.paths.addCounter(c.query, a, ix::PagingFile, ix::PagingFileUsage, kTotal, c.memPagefile);
    d_.paths.addCounter(c.query, a, ix::Memory, ix::MemoryInUse, kNoInstance, c.memInUse);
}

// Adds one counter for each row of the box's table, all for the same instance: the disk box gives
// four, the network box two.
void HostConnector::addBoxCounters(InstanceBox box, const std::string& machine,
                                   const std::string& instance, CounterSet& c, Previous previous) {
    for (const BoxCounter& counter : countersOf(box)) {
        perf::CounterHandle& handle = c.*counter.handle;
        // The old counter goes first because addCounter is handed the same field for the new
        // handle; the old handle would be lost and its counter would stay in the query.
        if (previous == Previous::Remove) {
            d_.source.removeCounter(handle);
        }
        d_.paths.addCounter(c.query, machine, counter.object, counter.counter, instance, handle);
    }
}

void HostConnector::changeInstance(InstanceBox box, const std::string& text,
                                   const std::string& machine, CounterSet& counters) {
    addBoxCounters(box, machine, instanceOf(box, text), counters, Previous::Remove);
}

void HostConnector::setUpNetwork(const std::string& machine, CounterSet& c) {
    std::vector<std::string> interfaces;
    if (d_.paths.enumInstances(machine, ix::NetworkInterface, interfaces) != perf::kSuccess) {
        return;  // no network values for this host
    }
    // The counters watch the first interface the host lists, loopback or not, until the
    // operator chooses another.
    if (!interfaces.empty()) {
        addBoxCounters(InstanceBox::Network, machine, interfaces.front(), c, Previous::None);
    }
    // The box is filled even from an empty list, and hasNetwork is then set as well: it says that
    // the listing worked, not that an interface was found.
    d_.boxes.fillNetworkBox(interfaces);
    c.hasNetwork = true;
}

// Does the host have per-process IO counters? The Top 10 box offers them only then.
void HostConnector::probeIoCounters(const std::string& machine, perf::QueryHandle query) {
    // The probe adds a real counter for "_Total" and takes it out again at once, so that later
    // collections do not carry it. Any status other than success or a missing counter leaves the
    // offer of the IO items as it was.
    perf::CounterHandle probe = 0;
    const Status s =
        d_.paths.addCounter(query, machine, ix::Process, ix::IoReadBytesPerSec, kTotal, probe);
    if (s == perf::PDH_CSTATUS_NO_COUNTER) {
        d_.boxes.offerIoItems(false);
    } else if (s == perf::kSuccess) {
        d_.source.removeCounter(probe);
        d_.boxes.offerIoItems(true);
    }
}

}  // namespace velkaro
