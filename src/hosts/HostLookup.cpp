/*
 * Looks up one host or address range in a fixed chain of steps and collects the result in a single
 * outcome. The first step picks the target: the resolved address, or the first address of the
 * range. When verification is asked for, the chain goes on to read registry information from the
 * target, connect, and enumerate its instances. A step that returns false ends the chain, after
 * fail has set the end and the message. The steps share the target and the outcome as members.
 */
#include "hosts/HostLookup.h"

#include <vector>

#include "hosts/InstanceLists.h"
#include "monitor/CounterPaths.h"
#include "monitor/MonitorMessages.h"
#include "platform/net/Resolver.h"
#include "platform/perf/CounterNames.h"
#include "platform/perf/HostRegistry.h"
#include "platform/perf/Source.h"
#include "records/MessageFormat.h"

namespace velkaro {
namespace {

namespace m = messages;
namespace ix = perf::index;
using End = HostLookupOutcome::End;

constexpr const char* kGettingInfo = "Getting info for %s...";
constexpr const char* kEnumerationFailed = "Enumeration of PDH objects failed.";

// A value of another kind counts as missing, so the caller gets either text or an empty string.
std::string textIn(const RegistryValues& values, const char* name) {
    const auto it = values.find(name);
    return it != values.end() && it->second.kind == RegistryValue::Kind::String ? it->second.text
                                                                                : std::string();
}

std::uint32_t dwordIn(const RegistryValues& values, const char* name) {
    const auto it = values.find(name);
    return it != values.end() && it->second.kind == RegistryValue::Kind::Dword ? it->second.dword
                                                                               : 0;
}

// The steps of one look-up; each returns false after it set the outcome's end.
class Lookup {
public:
    // Keeps references to the request, the dependencies and the progress, so they must outlive
    // run.
    Lookup(const HostLookupRequest& r, const HostLookupDeps& d, HostLookupProgress& p)
        : request_(r), deps_(d), progress_(p), paths_(d.source) {}

    HostLookupOutcome run() {
        const bool range = request_.input.mode == AddHostInput::Mode::Range;
        // The && chain stops at the first step that fails. Without verify only the target step
        // runs, so the entry gets its text but no information or instance lists.
        const bool done =
            (range ? rangeTarget() : resolve()) &&
            (!request_.verify ||
             (readInformation() && (range ? connectRange() : connectSingle()) && enumerate()));
        if (done) {
            out_.end = End::Succeeded;
            // resolvedAddress is empty for a range, since only resolve sets it.
            out_.entry.text =
                entryTextOf(request_.input, request_.alwaysStoreIp, out_.resolvedAddress);
        }
        return out_;
    }

private:
    // Before each step: a look-up nobody waits for does nothing more.
    bool proceed(const std::string& status) {
        // Asked before the status is sent, so a cancelled look-up reports no further step.
        if (progress_.abandoned()) {
            return fail(End::Abandoned, "");
        }
        progress_.status(status);
        return true;
    }
    bool fail(End end, std::string message) {
        out_.end = end;
        out_.message = std::move(message);
        return false;
    }
    // The failure message names the host as typed, or the range's address.
    std::string unableToConnect(const std::string& address) const {
        const bool range = request_.input.mode == AddHostInput::Mode::Range;
        return formatMessage(m::kUnableToConnect, {range ? address : request_.input.hostName});
    }

    bool resolve() {
        if (!proceed(m::kLookingUp)) {
            return false;
        }
        const auto address = deps_.resolver.resolve(request_.input.hostName);
        if (!address) {
            return fail(End::Failed, formatMessage(m::kCouldNotResolve, {request_.input.hostName}));
        }
        out_.resolvedAddress = *address;
        target_ = *address;
        return true;
    }

    bool rangeTarget() {
        addresses_ = rangeAddressesOf(request_.input);
        // An input that stands for no address is reported as an invalid address; the return also
        // keeps front() below from being called on an empty vector.
        if (addresses_.empty()) {
            return fail(End::Failed, std::string(messageOf(EntryCheck::InvalidAddress)));
        }
        target_ = addresses_.front();
        return true;
    }

    bool readInformation() {
        if (!proceed(formatMessage(kGettingInfo, {target_}))) {
            return false;
        }
        RegistryValues version;
        RegistryValues system;
        // The order of the tests matters: a null registry is caught before it is used, and ends
        // like a host whose keys cannot be read. Both keys are required.
        if (deps_.registry == nullptr ||
            !deps_.registry->readKey(target_, RegistryRoot::LocalMachine,
                                     perf::host_registry::kVersionKey, version) ||
            !deps_.registry->readKey(target_, RegistryRoot::LocalMachine,
                                     perf::host_registry::kSystemKey, system)) {
            return fail(End::Failed, unableToConnect(target_));
        }
        const std::string current = textIn(version, "CurrentVersion");
        const std::string build = textIn(version, "CurrentBuildNumber");
        const std::string type = textIn(version, "CurrentType");
        // A host that tells none of the three has no version text, rather than ". ()".
        if (!current.empty() || !build.empty() || !type.empty()) {
            // With "6.1", "7601" and "Multiprocessor Free" this gives "6.1.7601 (Multiprocessor
            // Free)".
            out_.entry.windows = formatMessage("%s.%s (%s)", {current, build, type});
        }
        out_.entry.installed = dwordIn(version, "InstallDate");
        out_.entry.bios = textIn(system, "SystemBiosDate");
        return true;
    }

    bool connect(const std::string& address) {
        if (!proceed(formatMessage(m::kConnectingTo, {address}))) {
            return false;
        }
        if (deps_.source.connectMachine(address) != perf::kSuccess) {
            return fail(End::Failed, unableToConnect(address));
        }
        return true;
    }
    bool connectSingle() { return connect(out_.resolvedAddress); }
    bool connectRange() {
        // connect asks about abandonment anew for each address, so a cancelled range stops between
        // two of them.
        for (const std::string& address : addresses_) {
            if (!connect(address)) {
                return false;
            }
        }
        return true;
    }

    bool enumerate() {
        // Checked directly instead of through proceed, because this step sends no status of its
        // own.
        if (progress_.abandoned()) {
            return fail(End::Abandoned, "");
        }
        perf::QueryHandle query = 0;
        if (deps_.source.openQuery(query) != perf::kSuccess) {
            return fail(End::Failed, m::kNoQuery);
        }
        deps_.source.closeQuery(query);  // it only shows that a query can be opened
        std::vector<std::string> processors;
        std::vector<std::string> disks;
        // Processors and disks are required, and the entry's lists are filled only after both
        // calls succeed. For a range they come from its first address alone.
        if (paths_.enumInstances(target_, ix::Processor, processors) != perf::kSuccess ||
            paths_.enumInstances(target_, ix::PhysicalDisk, disks) != perf::kSuccess) {
            return fail(End::Failed, kEnumerationFailed);
        }
        out_.entry.cpu = processorList(processors);
        out_.entry.disk = diskList(disks);
        std::vector<std::string> interfaces;
        // Network interfaces are optional: if they cannot be enumerated, the look-up still
        // succeeds and the network list stays as it was in the new entry.
        if (paths_.enumInstances(target_, ix::NetworkInterface, interfaces) == perf::kSuccess) {
            out_.entry.network = networkList(interfaces);
        }
        return true;
    }

    const HostLookupRequest& request_;
    const HostLookupDeps& deps_;
    HostLookupProgress& progress_;
    CounterPaths paths_;
    std::string target_;  // where the information and the instances come from
    std::vector<std::string> addresses_;
    // Its end starts as Failed, and only run turns it into a success.
    HostLookupOutcome out_;
};

}  // namespace

HostLookupOutcome lookUpHost(const HostLookupRequest& request, const HostLookupDeps& deps,
                             HostLookupProgress& progress) {
    return Lookup(request, deps, progress).run();
}

}  // namespace velkaro
