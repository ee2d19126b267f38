/*
 * Answers performance counter and registry calls from hosts scripted in memory. The setters of a
 * ScriptedHost fill its maps under a lock that belongs to the ScriptedSource and is shared by its
 * hosts, and the source's methods take that same lock to look the answers up. A caller opens a
 * query, adds counters, collects and then reads; the number of successful collections of the query
 * picks the value from a counter's sequence. Calls that connect, enumerate or work on queries and
 * counters are logged with their status, while reads of values, names and registry keys are not.
 */
#include "support/ScriptedSource.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/perf/CounterNames.h"
#include "platform/perf/HostRegistry.h"

namespace velkaro::perf {

namespace {

std::string lowered(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Builds the one key form shared by values_ and formattedFailures_, so scripting and lookup meet
// whatever the case of the names. Processor, 0 and % Processor Time give "processor(0)\% processor
// time"; an empty instance leaves the parentheses empty, as in "system()\processes".
std::string valueKey(const std::string& object, const std::string& instance,
                     const std::string& counter) {
    return lowered(object + "(" + instance + ")\\" + counter);
}

}  // namespace

// ---- ScriptedHost -------------------------------------------------------------------------

ScriptedHost& ScriptedHost::object(const std::string& name, std::vector<std::string> instances) {
    std::lock_guard g(lock_);
    // Only the instance list is replaced. The enumeration count and a failure set earlier by
    // failEnumFrom() survive, so a test can change the instances while the host is in use.
    objects_[name].instances = std::move(instances);
    return *this;
}

ScriptedHost& ScriptedHost::counter(const std::string& object, const std::string& instance,
                                    const std::string& counter, std::vector<std::int64_t> values) {
    std::lock_guard g(lock_);
    // try_emplace leaves an object that is already declared alone, with its instances; a new one
    // starts without instances.
    objects_.try_emplace(object);
    values_[valueKey(object, instance, counter)].sequence = std::move(values);
    return *this;
}

ScriptedHost& ScriptedHost::missingCounter(const std::string& object, const std::string& counter) {
    std::lock_guard g(lock_);
    // This entry outweighs scripted values, since addCounter() refuses a counter listed here even
    // when it has a sequence.
    missing_.emplace_back(object, counter);
    return *this;
}

ScriptedHost& ScriptedHost::name(std::uint32_t index, const std::string& localName) {
    std::lock_guard g(lock_);
    names_[index] = localName;
    return *this;
}

ScriptedHost& ScriptedHost::failConnect(Status status) {
    std::lock_guard g(lock_);
    connectFailure_ = status;
    return *this;
}

ScriptedHost& ScriptedHost::failOpenQuery(Status status) {
    std::lock_guard g(lock_);
    openQueryFailure_ = status;
    return *this;
}

ScriptedHost& ScriptedHost::failCollectFrom(int n, Status status) {
    std::lock_guard g(lock_);
    // The threshold is compared with the host's running total, which is not reset here. After five
    // collections, a threshold of 3 makes the very next one fail; 0 or less means no failure.
    collectFailFrom_ = n;
    collectFailStatus_ = status;
    return *this;
}

ScriptedHost& ScriptedHost::failFormatted(const std::string& object, const std::string& instance,
                                          const std::string& counter, Status status) {
    std::lock_guard g(lock_);
    formattedFailures_[valueKey(object, instance, counter)] = status;
    return *this;
}

ScriptedHost& ScriptedHost::failEnumFrom(const std::string& object, int n, Status status) {
    std::lock_guard g(lock_);
    // Indexing declares the object when it is not there yet, so that the failure has somewhere to
    // live.
    Object& o = objects_[object];
    o.enumFailFrom = n;
    o.enumFailStatus = status;
    return *this;
}

ScriptedHost& ScriptedHost::registryKey(const std::string& path, RegistryValues values) {
    std::lock_guard g(lock_);
    registry_[path] = std::move(values);
    return *this;
}

ScriptedHost& ScriptedHost::registryUnreachable() {
    std::lock_guard g(lock_);
    registryReachable_ = false;
    return *this;
}

ScriptedHost& ScriptedHost::collectsEveryProcess() {
    std::lock_guard g(lock_);
    everyProcess_ = true;
    return *this;
}

// Takes no lock itself: every setter called here locks the same non-recursive mutex, so holding it
// across them would deadlock. Another thread may therefore see the host half filled. Later calls
// can override single entries.
ScriptedHost& ScriptedHost::standard() {
    object("System");
    object("Memory");
    object("Objects");
    object("Processor", {"0", "1", "_Total"});
    object("PhysicalDisk", {"0 vda", "_Total"});
    object("Network Interface", {"eth0", "lo (Loopback)"});
    object("Paging File", {"/dev/vdb", "_Total"});
    object("Process", {"systemd", "bash", "bash#1", "sshd", "_Total"});
    counter("System", "", "System Up Time", {90061});
    // The 4 agrees with the four processes declared above, with _Total not counted.
    counter("System", "", "Processes", {4});
    counter("Objects", "", "Processes", {4});
    counter("Processor", "*", "% Processor Time", {12});
    counter("Memory", "", "Committed Bytes", {512LL * 1048576});
    counter("Memory", "", "Pages/sec", {3});
    counter("Memory", "", "% Memory In Use", {40});
    counter("Paging File", "*", "% Usage", {7});
    for (const char* c : {"Disk Read Bytes/sec", "Disk Write Bytes/sec"}) {
        counter("PhysicalDisk", "*", c, {20480});
    }
    for (const char* c : {"% Disk Read Time", "% Disk Write Time"}) {
        counter("PhysicalDisk", "*", c, {5});
    }
    counter("Network Interface", "*", "Bytes Received/sec", {10240});
    counter("Network Interface", "*", "Bytes Sent/sec", {5120});
    // An exact instance wins over "*", so _Total reads 40 while each of the four processes reads
    // 10 from the next line, and the total matches their sum.
    counter("Process", "_Total", "Thread Count", {40});
    counter("Process", "*", "Thread Count", {10});
    for (const char* c :
         {"% Processor Time", "IO Read Bytes/sec", "IO Write Bytes/sec", "IO Data Bytes/sec",
          "Page Faults/sec", "Page File Bytes", "Working Set", "Working Set Peak"}) {
        counter("Process", "*", c, {1024});
    }
    using host_registry::dwordValue;
    using host_registry::stringValue;
    registryKey(host_registry::kVersionKey,
                {{"CurrentVersion", stringValue("6.1")},
                 {"CurrentBuildNumber", stringValue("0-18-amd64")},
                 {"CurrentType", stringValue("Debian GNU/Linux 12 (bookworm)")},
                 {"InstallDate", dwordValue(1014385532)}});
    registryKey(host_registry::kSystemKey, {{"SystemBiosDate", stringValue("12/03/01")}});
    return *this;
}

// The caller must hold lock_. The pointer stays good while other objects are added, because
// std::map does not move its elements.
ScriptedHost::Object* ScriptedHost::findObject(const std::string& name) {
    auto it = objects_.find(name);
    return it == objects_.end() ? nullptr : &it->second;
}

const std::vector<std::int64_t>* ScriptedHost::findValues(const CounterPath& p) const {
    // The exact instance is tried before "*", so one instance can differ from the rest. An exact
    // entry with an empty sequence still counts as found and hides the "*" entry.
    for (const std::string& inst : {p.instance, std::string("*")}) {
        auto it = values_.find(valueKey(p.object, inst, p.counter));
        if (it != values_.end()) return &it->second.sequence;
    }
    return nullptr;
}

// Searches in the same order as findValues(): a failure for the exact instance comes before one
// for "*". No result means that no failure is scripted.
std::optional<Status> ScriptedHost::formattedFailure(const CounterPath& p) const {
    for (const std::string& inst : {p.instance, std::string("*")}) {
        auto it = formattedFailures_.find(valueKey(p.object, inst, p.counter));
        if (it != formattedFailures_.end()) return it->second;
    }
    return std::nullopt;
}

bool ScriptedHost::counterMissing(const CounterPath& p) const {
    return std::any_of(missing_.begin(), missing_.end(), [&](const auto& m) {
        return equalNoCase(m.first, p.object) && equalNoCase(m.second, p.counter);
    });
}

// ---- ScriptedSource -----------------------------------------------------------------------

ScriptedHost& ScriptedSource::host(const std::string& machine) {
    std::lock_guard g(lock_);
    auto& slot = hosts_[machine];
    // The unique_ptr keeps the returned reference valid as hosts_ grows. Plain new is used because
    // the constructor is private and open to this class as a friend, which std::make_unique is
    // not. The lock is released on return, so setters can be chained on the result.
    if (!slot) slot.reset(new ScriptedHost(lock_));
    return *slot;
}

// Asks without creating the host, unlike host(); a router testing machines this way adds none by
// accident.
bool ScriptedSource::hasHost(const std::string& machine) const {
    std::lock_guard g(lock_);
    return hosts_.contains(machine);
}

std::vector<std::string> ScriptedSource::machines() const {
    std::lock_guard g(lock_);
    std::vector<std::string> out;
    for (const auto& [m, h] : hosts_) out.push_back(m);
    return out;
}

ScriptedHost* ScriptedSource::findHost(const std::string& machine) {
    auto it = hosts_.find(machine);
    return it == hosts_.end() ? nullptr : it->second.get();
}

// Hands the status back so that a caller can log and return in one expression. Callers hold lock_,
// which keeps the log in the order in which the calls took effect.
Status ScriptedSource::record(std::string operation, std::string argument, Status status) {
    calls_.push_back(Call{std::move(operation), std::move(argument), status});
    return status;
}

std::vector<ScriptedSource::Call> ScriptedSource::calls() const {
    std::lock_guard g(lock_);
    return calls_;
}

std::vector<QueryHandle> ScriptedSource::openQueries() const {
    std::lock_guard g(lock_);
    return handles_.openQueries();
}

std::vector<std::string> ScriptedSource::counterPaths(QueryHandle query) const {
    std::lock_guard g(lock_);
    std::vector<std::string> out;
    const auto* q = handles_.findQuery(query);
    if (q == nullptr) return out;
    // Relies on every handle in a query's list still being in the handle table, as the result of
    // findCounter() is not tested. The text is the path exactly as it was given to addCounter().
    for (CounterHandle c : q->counters) out.push_back(handles_.findCounter(c)->data.text);
    return out;
}

// Counts failed collections too, since the host's count goes up before its failure is checked. An
// unknown machine gives 0.
int ScriptedSource::collections(const std::string& machine) const {
    std::lock_guard g(lock_);
    auto it = hosts_.find(machine);
    return it == hosts_.end() ? 0 : it->second->collections_;
}

Status ScriptedSource::connectMachine(const std::string& machine) {
    std::lock_guard g(lock_);
    ScriptedHost* h = findHost(machine);
    Status s = kSuccess;
    if (h == nullptr) {
        s = PDH_CSTATUS_NO_MACHINE;
    } else if (h->connectFailure_) {
        s = *h->connectFailure_;
    }
    return record("connectMachine", machine, s);
}

Status ScriptedSource::openQuery(QueryHandle& query) {
    std::lock_guard g(lock_);
    // A query names no machine; a scripted failure of any host refuses it.
    for (const auto& [m, h] : hosts_) {
        // Hosts are visited in the order of their names, so the first with a failure decides, and
        // its machine name is logged in place of a handle. The caller's query is left unchanged.
        if (h->openQueryFailure_) return record("openQuery", m, *h->openQueryFailure_);
    }
    query = handles_.openQuery();
    return record("openQuery", std::to_string(query), kSuccess);
}

Status ScriptedSource::closeQuery(QueryHandle query) {
    std::lock_guard g(lock_);
    return record("closeQuery", std::to_string(query), handles_.closeQuery(query));
}

// Checks the query, the form of the path, the host and then the counter, and the first check to
// fail gives the status. The counter handle is written only on success.
Status ScriptedSource::addCounter(QueryHandle query, const std::string& path,
                                  CounterHandle& counter) {
    std::lock_guard g(lock_);
    if (handles_.findQuery(query) == nullptr) return record("addCounter", path, PDH_INVALID_HANDLE);
    const std::optional<CounterPath> p = parseCounterPath(path);
    if (!p) return record("addCounter", path, PDH_CSTATUS_BAD_COUNTERNAME);
    ScriptedHost* h = findHost(p->machine);
    if (h == nullptr) return record("addCounter", path, PDH_CSTATUS_NO_MACHINE);
    // A counter without values is still accepted if a read failure is scripted for it, so that the
    // failure shows on reading rather than here, or if it is the Process(*) counter of a host that
    // collects every process. Whether the instance is listed is not checked until valueOf().
    if (h->findObject(p->object) == nullptr || h->counterMissing(*p) ||
        (h->findValues(*p) == nullptr && !h->formattedFailure(*p) && !namesEveryProcess(*h, *p))) {
        return record("addCounter", path, PDH_CSTATUS_NO_COUNTER);
    }
    counter = handles_.addCounter(query, Counter{*p, path});
    return record("addCounter", path, kSuccess);
}

Status ScriptedSource::removeCounter(CounterHandle counter) {
    std::lock_guard g(lock_);
    const auto* entry = handles_.findCounter(counter);
    if (entry == nullptr) {
        return record("removeCounter", std::to_string(counter), PDH_INVALID_HANDLE);
    }
    // Copied first, because the entry must not be used once removeCounter() has taken it out of
    // the table.
    std::string text = entry->data.text;
    return record("removeCounter", std::move(text), handles_.removeCounter(counter));
}

Status ScriptedSource::collectQueryData(QueryHandle query) {
    std::lock_guard g(lock_);
    auto* q = handles_.findQuery(query);
    const std::string arg = std::to_string(query);
    if (q == nullptr) return record("collectQueryData", arg, PDH_INVALID_HANDLE);
    if (q->counters.empty()) return record("collectQueryData", arg, PDH_NO_DATA);
    // A set, so that a host counts one collection however many of its counters the query holds:
    // ten counters on one host add 1, not 10.
    std::set<ScriptedHost*> hosts;
    handles_.forEachCounter(*q, [&](const Counter& c) {
        if (ScriptedHost* h = findHost(c.path.machine)) hosts.insert(h);
    });
    Status s = kSuccess;
    for (ScriptedHost* h : hosts) {
        ++h->collections_;
        if (h->collectFailFrom_ > 0 && h->collections_ >= h->collectFailFrom_) {
            s = h->collectFailStatus_;
        }
    }
    // A failed collection leaves the query's count alone although the host's count has moved on.
    // With failCollectFrom(3) and a single query, the third collection returns the failure and
    // reads go on giving the second value.
    if (s == kSuccess) ++q->data.collections;
    return record("collectQueryData", arg, s);
}

bool ScriptedSource::namesEveryProcess(const ScriptedHost& h, const CounterPath& p) {
    return h.everyProcess_ && p.hasInstance && p.instance == "*" &&
           equalNoCase(p.object, "Process");
}

Status ScriptedSource::valueOf(const ScriptedHost& h, const CounterPath& p, int collections,
                               std::int64_t& value) {
    value = 0;
    // A scripted failure comes before the other checks, so it shows even before the first
    // collection.
    if (auto failure = h.formattedFailure(p)) return *failure;
    if (collections == 0) return PDH_INVALID_DATA;
    const auto o = h.objects_.find(p.object);
    // An object without instances accepts only paths that name none; otherwise the instance must
    // be in the current list, spelled as it is there. An instance dropped by a later object() call
    // thus reads as PDH_CSTATUS_NO_INSTANCE, though its counter is still in the query.
    const bool known = o != h.objects_.end() &&
                       (o->second.instances.empty()
                            ? !p.hasInstance
                            : std::find(o->second.instances.begin(), o->second.instances.end(),
                                        p.instance) != o->second.instances.end());
    if (!known) return PDH_CSTATUS_NO_INSTANCE;
    const std::vector<std::int64_t>* seq = h.findValues(p);
    if (seq == nullptr || seq->empty()) return PDH_INVALID_DATA;
    // The count is at least 1 and the sequence is not empty here, so the index cannot fall below
    // 0. With values 10, 20, 30, collection 1 gives 10, collection 2 gives 20, and collection 5
    // gives index min(5, 3) - 1 = 2, which is 30 again.
    value = (*seq)[std::min<std::size_t>(static_cast<std::size_t>(collections), seq->size()) - 1];
    return kSuccess;
}

Status ScriptedSource::formattedLarge(CounterHandle counter, std::int64_t& value) {
    std::lock_guard g(lock_);
    value = 0;
    const auto* entry = handles_.findCounter(counter);
    if (entry == nullptr) return PDH_INVALID_HANDLE;
    const CounterPath& p = entry->data.path;
    ScriptedHost* h = findHost(p.machine);
    if (h == nullptr) return PDH_CSTATUS_NO_MACHINE;
    // The count comes from the counter's own query, so two queries on the same counter step
    // through its values independently.
    return valueOf(*h, p, handles_.queryOf(*entry).data.collections, value);
}

bool ScriptedSource::collectsEveryProcess(const std::string& machine) {
    std::lock_guard g(lock_);
    const ScriptedHost* h = findHost(machine);
    return h != nullptr && h->everyProcess_;
}

Status ScriptedSource::formattedArray(CounterHandle counter, std::vector<InstanceValue>& out) {
    std::lock_guard g(lock_);
    out.clear();
    const auto* entry = handles_.findCounter(counter);
    if (entry == nullptr) return PDH_INVALID_HANDLE;
    const CounterPath& p = entry->data.path;
    ScriptedHost* h = findHost(p.machine);
    if (h == nullptr) return PDH_CSTATUS_NO_MACHINE;
    // Only the Process(*) counter of a host set with collectsEveryProcess() can be read as an
    // array; single counters go through formattedLarge().
    if (!namesEveryProcess(*h, p)) return PDH_INVALID_HANDLE;
    const int collections = handles_.queryOf(*entry).data.collections;
    if (collections == 0) return PDH_INVALID_DATA;
    const auto object = h->objects_.find(p.object);
    if (object == h->objects_.end()) return PDH_CSTATUS_NO_OBJECT;
    // A copy of the path whose "*" is replaced by each instance in turn, so valueOf() treats it
    // like a counter of that process. Thread Count on a standard() host gives 10 for each process
    // and 40 for _Total, in the listed order.
    CounterPath one = p;
    for (const std::string& instance : object->second.instances) {
        one.instance = instance;
        std::int64_t value = 0;
        valueOf(*h, one, collections, value);  // a failed read shows 0
        out.push_back(InstanceValue{instance, value});
    }
    return kSuccess;
}

Status ScriptedSource::lookupNameByIndex(const std::string& machine, std::uint32_t index,
                                         std::string& name) {
    std::lock_guard g(lock_);
    ScriptedHost* h = findHost(machine);
    if (h == nullptr) return PDH_CSTATUS_NO_MACHINE;
    // The host's own name comes first, then the English one. An index known to neither fails and
    // leaves name as it was.
    if (auto it = h->names_.find(index); it != h->names_.end()) {
        name = it->second;
        return kSuccess;
    }
    const std::optional<std::string_view> english = englishName(index);
    if (!english) return PDH_INVALID_ARGUMENT;
    name = std::string(*english);
    return kSuccess;
}

// Tells only whether the host exists; no object list is handed out.
Status ScriptedSource::enumObjects(const std::string& machine) {
    std::lock_guard g(lock_);
    return record("enumObjects", machine, findHost(machine) ? kSuccess : PDH_CSTATUS_NO_MACHINE);
}

Status ScriptedSource::enumObjectItems(const std::string& machine, const std::string& object,
                                       std::vector<std::string>& instances,
                                       std::vector<std::string>& counters) {
    std::lock_guard g(lock_);
    instances.clear();
    counters.clear();
    ScriptedHost* h = findHost(machine);
    if (h == nullptr) return record("enumObjectItems", object, PDH_CSTATUS_NO_MACHINE);
    ScriptedHost::Object* o = h->findObject(object);
    if (o == nullptr) return record("enumObjectItems", object, PDH_CSTATUS_NO_OBJECT);
    // Counted before the check, so failing enumerations count as well. With enumFailFrom at 2 the
    // first succeeds and all later ones fail, with both lists left empty.
    ++o->enumerations;
    if (o->enumFailFrom > 0 && o->enumerations >= o->enumFailFrom) {
        return record("enumObjectItems", object, o->enumFailStatus);
    }
    instances = o->instances;
    // The opening parenthesis belongs to the prefix; without it "process" would also match the
    // keys of "processor".
    const std::string prefix = lowered(object + "(");
    std::set<std::string> seen;
    for (const auto& [key, v] : h->values_) {
        if (!key.starts_with(prefix)) continue;
        // Looks for the closing parenthesis together with the backslash, because an instance may
        // hold parentheses itself: in "network interface(lo (loopback))\bytes sent/sec" the first
        // such pair ends the whole instance. The counter name starts two characters further on.
        const std::size_t sep = key.find(")\\", prefix.size() - 1);
        if (sep == std::string::npos) continue;
        const std::string c = key.substr(sep + 2);
        // Keys are kept in lower case; report the English spelling where there is one.
        const std::optional<std::uint32_t> i = indexOfEnglishName(c);
        const std::string shown = i ? std::string(*englishName(*i)) : c;
        // A counter scripted for several instances, such as Thread Count for "*" and _Total, is
        // listed once. The order follows the sorted keys, not the order of scripting.
        if (seen.insert(shown).second) counters.push_back(shown);
    }
    return record("enumObjectItems", object, kSuccess);
}

bool ScriptedSource::readKey(const std::string& machine, RegistryRoot root, const std::string& path,
                             RegistryValues& out) {
    std::lock_guard g(lock_);
    out.clear();
    ScriptedHost* h = findHost(machine);
    // Unknown host, unreachable registry, another root and a missing key all give false with out
    // empty, so the caller cannot tell them apart.
    if (h == nullptr || !h->registryReachable_ || root != RegistryRoot::LocalMachine) return false;
    auto it = h->registry_.find(path);
    if (it == h->registry_.end()) return false;
    out = it->second;
    return true;
}

}  // namespace velkaro::perf
