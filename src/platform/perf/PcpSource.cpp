#include "platform/perf/PcpSource.h"

#include <pcp/pmapi.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/perf/CallThread.h"
#include "platform/perf/CounterNames.h"
#include "platform/perf/CounterPath.h"
#include "platform/perf/InstanceNames.h"
#include "platform/perf/PcpCalls.h"
#include "platform/perf/PcpConfigFile.h"
#include "platform/perf/PcpMetrics.h"
#include "platform/perf/SystemFiles.h"

namespace velkaro::perf {

namespace pcp {

struct Metric {
    pmID id = PM_ID_NULL;
    pmDesc desc{};
};

struct HostContext {
    std::string machine;
    ContextRef context;  // none until connected; it holds the thread its calls run on
    std::chrono::milliseconds requestBound{0};
    bool lost = false;
    std::atomic<long>* roundTrips = nullptr;  // the source's count
    bool everyNameLookedUp = false;
    std::map<std::string, std::optional<Metric>> metrics;
    std::map<pmInDom, std::map<std::string, int>> instanceIds;  // instance name -> id
    int procAccess = -1;                                        // unknown, refused, allowed
    std::map<std::string, int> processByName;                   // instance name -> pid
    // The command of each process seen, by pid, and the processes of the latest fetch that
    // asked for all of them: the next process list asks the host only for the new ones.
    std::unordered_map<int, std::string> commandOf;
    std::vector<int> livePids;  // ascending
    std::optional<std::chrono::steady_clock::time_point> livePidsAt;
    // Facts asked in one fetch when first needed.
    std::optional<int> cores;
    std::optional<std::uint64_t> disks;
};

struct Counter {
    std::string machine;
    const CounterKind* kind = nullptr;
    pcp::Plan plan;
    std::vector<const Metric*> valueMetrics, baseMetrics;
    int inst = PM_IN_NULL;
    bool all = false;         // "_Total" of a per-instance metric: the sum of every instance
    bool placed = true;       // false: an instance the host does not have, or a wrong form
    std::uint64_t disks = 1;  // disks a busy-time "_Total" covers
    std::int64_t cores = 1;
    RateCounter rate;
    Status status = kSuccess;
};

}  // namespace pcp

using pcp::HostContext;
using pcp::Metric;

namespace {

// Instance ids and names of a metric's domain.
using InstanceList = std::vector<std::pair<int, std::string>>;
// A value set of one fetch, with its values by instance when it has more than a few.
struct IndexedSet {
    const pmValueSet* set = nullptr;
    std::unordered_map<int, int> byInstance;  // instance id -> index in set->vlist
};
// The value sets of one fetch, by metric.
using ValueSets = std::unordered_map<pmID, IndexedSet>;

bool isConnectionError(int e) {
    return e == PM_ERR_IPC || e == PM_ERR_TIMEOUT || e == PM_ERR_NOCONTEXT || e == -ECONNRESET ||
           e == -EPIPE || e == -ETIMEDOUT || e == -ECONNREFUSED || e == -EHOSTUNREACH ||
           e == -ENETUNREACH || e == -ENOTCONN;
}

Status statusOf(int e) {
    if (e == PM_ERR_PERMISSION || e == -EPERM || e == -EACCES) return PDH_ACCESS_DENIED;
    if (e == PM_ERR_NAME || e == PM_ERR_PMID) return PDH_CSTATUS_NO_COUNTER;
    if (e == PM_ERR_INST) return PDH_CSTATUS_NO_INSTANCE;
    if (isConnectionError(e)) return PDH_CSTATUS_NO_MACHINE;
    return PDH_INVALID_DATA;
}

void setTimeoutOnce(const char* name, std::chrono::seconds value) {
    if (std::getenv(name) == nullptr) {
        ::setenv(name, std::to_string(value.count()).c_str(), 0);
    }
}

// v × base^exponent for the small exponents of PCP's units, without libm (a command line
// that never reaches a PCP host would load it for this alone).
double scaled(double v, double base, int exponent) {
    for (int i = 0; i < exponent; ++i) v *= base;
    for (int i = 0; i > exponent; --i) v /= base;
    return v;
}

// A value in the unit the formulas use.
double convert(double v, const pmUnits& u, pcp::Unit unit) {
    switch (unit) {
        case pcp::Unit::Bytes:
            return u.dimSpace == 1 ? scaled(v, 1024.0, u.scaleSpace) : v;
        case pcp::Unit::Millis:
        case pcp::Unit::Seconds: {
            if (u.dimTime != 1) return v;
            static constexpr double kSeconds[] = {1e-9, 1e-6, 1e-3, 1, 60, 3600};
            const double s = v * (u.scaleTime < 6 ? kSeconds[u.scaleTime] : 1);
            return unit == pcp::Unit::Millis ? s * 1000 : s;
        }
        case pcp::Unit::Count:
            return u.dimCount == 1 ? scaled(v, 10.0, u.scaleCount) : v;
    }
    return v;
}

bool valueOf(const pmValueSet* vs, const pmDesc& d, int i, double& out) {
    pmAtomValue a{};
    if (pmExtractValue(vs->valfmt, &vs->vlist[i], d.type, &a, PM_TYPE_DOUBLE) < 0) return false;
    out = a.d;
    return true;
}

std::uint64_t nanos(const timeval& t) {
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000ULL +
           static_cast<std::uint64_t>(t.tv_usec) * 1000ULL;
}

// Looks up the metrics of the host that are not yet known; false when a name is missing. The
// first look-up on a host asks for every metric any counter may read, at once.
bool lookupMetrics(HostContext& h, const std::vector<std::string>& names, Status& status) {
    std::vector<std::string> wanted;
    if (!h.everyNameLookedUp) wanted = pcp::everyMetricName();
    for (const std::string& n : names) {
        if (!h.metrics.contains(n) && std::find(wanted.begin(), wanted.end(), n) == wanted.end()) {
            wanted.push_back(n);
        }
    }
    if (!wanted.empty()) {
        std::vector<pcp::NamedMetric> named;
        const int n = pcp::lookupNames(h.context, wanted, h.requestBound, named);
        *h.roundTrips += n > 0 ? 2 : 1;
        if (n < 0 && isConnectionError(n)) {
            h.lost = true;
            status = PDH_CSTATUS_NO_MACHINE;
            return false;
        }
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            std::optional<Metric> m;
            if (n >= 0 && named[i].id != PM_ID_NULL) {
                Metric found;
                found.id = named[i].id;
                found.desc = named[i].desc;
                const int d = named[i].descStatus;
                if (d >= 0) {
                    m = found;
                } else if (isConnectionError(d)) {
                    h.lost = true;
                    status = PDH_CSTATUS_NO_MACHINE;
                    return false;
                }
            }
            h.metrics[wanted[i]] = m;
        }
        h.everyNameLookedUp = true;
    }
    for (const std::string& n : names) {
        if (!h.metrics[n]) {
            status = PDH_CSTATUS_NO_COUNTER;
            return false;
        }
    }
    return true;
}

const Metric* metric(HostContext& h, const std::string& name) {
    auto it = h.metrics.find(name);
    return it == h.metrics.end() || !it->second ? nullptr : &*it->second;
}

// Instance names and ids of a metric's domain, in the order of their ids.
bool instanceList(HostContext& h, const Metric& m, InstanceList& out, Status& status) {
    const int n = pcp::instanceDomain(h.context, m.desc.indom, h.requestBound, out);
    ++*h.roundTrips;
    if (n < 0) {
        if (isConnectionError(n)) h.lost = true;
        status = statusOf(n);
        return false;
    }
    auto& byName = h.instanceIds[m.desc.indom];
    byName.clear();
    for (const auto& [id, name] : out) byName[name] = id;
    std::sort(out.begin(), out.end());
    return true;
}

// One pmFetch of the metrics, the profile changed first as given; nullptr on failure.
pmResult* fetch(HostContext& h, const std::vector<pmID>& ids,
                const std::vector<pcp::ProfileEntry>& profile, std::atomic<long>& fetches,
                Status& status) {
    pmResult* r = nullptr;
    const int e = pcp::fetch(h.context, ids, profile, h.requestBound, r);
    ++fetches;
    ++*h.roundTrips;
    if (e < 0) {
        if (isConnectionError(e)) h.lost = true;
        status = statusOf(e);
        return nullptr;
    }
    return r;
}

// One fetch of a few metrics over all their instances, outside any query.
pmResult* fetchAll(HostContext& h, const std::vector<const Metric*>& metrics,
                   std::atomic<long>& fetches, Status& status) {
    std::vector<pmID> ids;
    std::vector<pcp::ProfileEntry> profile;
    for (const Metric* m : metrics) {
        ids.push_back(m->id);
        if (m->desc.indom != PM_INDOM_NULL) profile.push_back({m->desc.indom, true, {}});
    }
    return fetch(h, ids, profile, fetches, status);
}

// Counters of processes are per instance, one instance a pid.
bool watchesProcesses(const pcp::Plan& plan) {
    return plan.perInstance && plan.value.front().metric.starts_with("proc.");
}

// Looks up the metrics of the counter's formula on the host; false when one is missing.
bool lookupPlanMetrics(HostContext& h, pcp::Counter& c, Status& status) {
    std::vector<std::string> names;
    for (const auto* terms : {&c.plan.value, &c.plan.base}) {
        for (const pcp::Term& t : *terms) names.push_back(t.metric);
    }
    if (!lookupMetrics(h, names, status)) return false;
    for (const pcp::Term& t : c.plan.value) c.valueMetrics.push_back(metric(h, t.metric));
    for (const pcp::Term& t : c.plan.base) c.baseMetrics.push_back(metric(h, t.metric));
    return true;
}

// The host's name of an instance as a counter path gives it ("0" is "cpu0", "0 vda" is
// "vda", an interface's shown name is the kernel's).
std::string hostInstanceName(const CounterKind& kind, std::string name) {
    if (kind.quantity == Quantity::CpuTime) name = "cpu" + name;
    if (kind.object == index::PhysicalDisk) name = instance_names::deviceOfDisk(name);
    if (kind.object == index::NetworkInterface) name = instance_names::kernelInterface(name);
    return name;
}

// Places the counter on the named instance of its metric's domain, listing the domain again
// when the name is not known yet.
void placeOnNamedInstance(HostContext& h, pcp::Counter& c, const std::string& instance) {
    const std::string name = hostInstanceName(*c.kind, instance);
    const Metric& m = *c.valueMetrics.front();
    const std::map<std::string, int>& ids = h.instanceIds[m.desc.indom];
    if (!ids.contains(name)) {
        InstanceList list;
        Status ignored = kSuccess;
        instanceList(h, m, list, ignored);
    }
    auto it = ids.find(name);
    c.placed = it != ids.end();
    if (c.placed) c.inst = it->second;
}

// Every metric the counters read, each once.
std::vector<pmID> metricIdsOf(const std::vector<pcp::Counter*>& counters) {
    std::vector<pmID> ids;
    std::set<pmID> seen;
    for (const pcp::Counter* c : counters) {
        for (const auto* list : {&c->valueMetrics, &c->baseMetrics}) {
            for (const Metric* m : *list) {
                if (seen.insert(m->id).second) ids.push_back(m->id);
            }
        }
    }
    return ids;
}

// A metric of the counter's processes that every process has a value of: one of its own, or
// the parent pid when its own may be refused for some (the IO counters).
const Metric* listingMetric(HostContext& h, const pcp::Counter& c) {
    const Metric* own = c.valueMetrics.front();
    if (c.plan.value.front().metric.starts_with("proc.psinfo.")) return own;
    const Metric* ppid = metric(h, "proc.psinfo.ppid");
    return ppid != nullptr ? ppid : own;
}

// Only the processes the counters watch travel with the fetch, unless one sums them all or
// they are most of the host's processes (a Top 10): then every process travels, which costs
// little more and lists the processes for the next look at them.
std::vector<pcp::ProfileEntry> profileWatchedProcesses(const HostContext& h,
                                                       const std::vector<pcp::Counter*>& counters) {
    std::optional<pmInDom> procDomain;
    std::vector<int> pids;
    bool allProcesses = false;
    for (const pcp::Counter* c : counters) {
        if (!watchesProcesses(c->plan)) continue;
        procDomain = c->valueMetrics.front()->desc.indom;
        if (c->all) allProcesses = true;
        if (c->placed && !c->all) pids.push_back(c->inst);
    }
    if (!procDomain) return {};
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    if (pids.size() > 1 && pids.size() * 2 >= h.livePids.size()) allProcesses = true;
    return {{*procDomain, allProcesses, allProcesses ? std::vector<int>{} : pids}};
}

// The sum of a formula's terms for the counter's instance (or all instances).
Status sumTerms(const ValueSets& sets, const pcp::Counter& c, const std::vector<pcp::Term>& terms,
                const std::vector<const Metric*>& metrics, double& out) {
    out = 0;
    for (std::size_t t = 0; t < terms.size(); ++t) {
        auto it = sets.find(metrics[t]->id);
        if (it == sets.end()) return PDH_INVALID_DATA;
        const pmValueSet* vs = it->second.set;
        if (vs->numval < 0) return statusOf(vs->numval);
        bool found = false;
        const auto add = [&](int i) {
            double v = 0;
            if (!valueOf(vs, metrics[t]->desc, i, v)) return;
            out += terms[t].sign * convert(v, metrics[t]->desc.units, terms[t].unit);
            found = true;
        };
        if (c.all) {
            for (int i = 0; i < vs->numval; ++i) add(i);
        } else if (!it->second.byInstance.empty()) {
            auto at = it->second.byInstance.find(c.inst);
            if (at != it->second.byInstance.end()) add(at->second);
        } else {
            for (int i = 0; i < vs->numval; ++i) {
                if (vs->vlist[i].inst == c.inst) add(i);
            }
        }
        if (!found && !c.all) return PDH_CSTATUS_NO_INSTANCE;
    }
    return kSuccess;
}

// What the reading is measured against, from the fetch's time stamp or the base terms.
std::uint64_t readingBase(const pcp::Counter& c, std::uint64_t nowNs, double base) {
    switch (c.plan.baseKind) {
        case pcp::Base::Time:
            return nowNs;
        case pcp::Base::TimeMillis:
            return nowNs / 1000000;
        case pcp::Base::DiskTimeMillis:
            return nowNs / 1000000 * c.disks;
        case pcp::Base::Terms:
            return static_cast<std::uint64_t>(std::max(0.0, base));
    }
    return 0;
}

// The counter's reading from one fetch; a counter that cannot be read starts its rate again.
void takeReading(pcp::Counter& c, const ValueSets& sets, std::uint64_t nowNs) {
    double value = 0, base = 0;
    c.status =
        c.placed ? sumTerms(sets, c, c.plan.value, c.valueMetrics, value) : PDH_CSTATUS_NO_INSTANCE;
    if (c.status == kSuccess && c.plan.baseKind == pcp::Base::Terms) {
        c.status = sumTerms(sets, c, c.plan.base, c.baseMetrics, base);
    }
    if (c.status != kSuccess) {
        c.rate.reset();
        return;
    }
    Reading reading;
    reading.base = readingBase(c, nowNs, base);
    if (c.plan.ratio) value = base > 0 ? value * 100 / base : 0;
    reading.value = static_cast<std::uint64_t>(std::max(0.0, std::floor(value)));
    reading.valid = true;
    c.rate.push(reading);
}

// The processes a fetch for all of them answered with, for the next process list.
void noteLiveProcesses(HostContext& h, const std::vector<pcp::Counter*>& counters,
                       const ValueSets& sets) {
    std::vector<int> pids;
    bool listed = false;
    for (const pcp::Counter* c : counters) {
        if (!watchesProcesses(c->plan)) continue;
        auto it = sets.find(listingMetric(h, *c)->id);
        if (it == sets.end() || it->second.set->numval < 0) continue;
        const pmValueSet* vs = it->second.set;
        for (int k = 0; k < vs->numval; ++k) pids.push_back(vs->vlist[k].inst);
        listed = true;
        break;  // one metric every process has a value of lists them all
    }
    if (!listed) return;
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    h.livePids = std::move(pids);
    h.livePidsAt = std::chrono::steady_clock::now();
}

std::vector<std::string> processorInstances(const InstanceList& list) {
    std::vector<int> numbers;
    for (const auto& [id, name] : list) {
        if (name.starts_with("cpu")) numbers.push_back(std::atoi(name.c_str() + 3));
    }
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> out;
    out.reserve(numbers.size());
    for (int n : numbers) out.push_back(std::to_string(n));
    return out;
}

std::vector<std::string> diskInstances(const InstanceList& list) {
    std::vector<std::string> devices;
    devices.reserve(list.size());
    for (const auto& [id, name] : list) devices.push_back(name);
    return instance_names::diskNames(devices);
}

// An interface the host says nothing about counts as up.
std::vector<std::string> interfaceInstances(const InstanceList& list,
                                            const std::map<int, bool>& up) {
    std::vector<std::pair<std::string, bool>> ifaces;
    ifaces.reserve(list.size());
    for (const auto& [id, name] : list) {
        auto it = up.find(id);
        ifaces.emplace_back(name, it == up.end() || it->second);
    }
    return instance_names::interfaceNames(ifaces);
}

}  // namespace

PcpSource::PcpSource() : PcpSource(Options{}) {}

PcpSource::PcpSource(Options options) {
    // libpcp reads these once, before its first connection, for the whole process: the first
    // source sets them. The waits here keep to the same limits, the connection's included.
    static std::once_flag once;
    std::call_once(once, [&options] {
        setTimeoutOnce("PMCD_CONNECT_TIMEOUT", options.connectTimeout);
        setTimeoutOnce("PMCD_REQUEST_TIMEOUT", options.requestTimeout);
        // libpcp puts the variables of pcp.conf into the environment on its first use. Done
        // later, on a call thread, that setenv would race every getenv of other threads (the
        // time zone look-up of a clock text, say), so it is done here, before they start,
        // without loading libpcp for a program that may never reach a PCP host.
        if (pcp::loadConfigFile() < 0) {
            // Without the file, libpcp's first use would end the program; its lenient pass,
            // made now, reads nothing and lets every later use go on.
            (void)pmGetOptionalConfig("PCP_VAR_DIR");
        }
    });
    connectBound_ = pcp::boundFromEnvironment("PMCD_CONNECT_TIMEOUT", options.connectTimeout);
    requestBound_ = pcp::boundFromEnvironment("PMCD_REQUEST_TIMEOUT", options.requestTimeout);
    processListAge_ = options.processListAge;
}

PcpSource::~PcpSource() {
    std::lock_guard g(mutex_);
    hosts_.clear();  // each context goes once no call left running holds it
}

HostContext* PcpSource::host(const std::string& machine, Status& status) {
    auto& slot = hosts_[machine];
    if (!slot) {
        slot = std::make_unique<HostContext>();
        slot->machine = machine;
    }
    HostContext& h = *slot;
    if (!h.context || h.lost) {
        h.context.reset();
        h.requestBound = requestBound_;
        h.roundTrips = &roundTrips_;
        h.lost = false;
        h.livePidsAt.reset();  // processes are listed afresh on a new connection
        // A thread of its own for each connection: a call of the last one that is still stuck
        // on a silent host holds up nothing but its own thread.
        auto thread = std::make_shared<CallThread>();
        const int made = pcp::newContext(machine, thread, connectBound_, h.context);
        ++roundTrips_;  // pmcd's greeting; libpcp's credentials that follow have no answer
        if (made < 0) {
            status = PDH_CANNOT_CONNECT_MACHINE;
            return nullptr;
        }
    }
    status = kSuccess;
    return &h;
}

Status PcpSource::connectMachine(const std::string& machine) {
    std::lock_guard g(mutex_);
    Status s = kSuccess;
    host(machine, s);
    return s;
}

Status PcpSource::openQuery(QueryHandle& query) {
    std::lock_guard g(mutex_);
    query = handles_.openQuery();
    return kSuccess;
}

Status PcpSource::closeQuery(QueryHandle query) {
    std::lock_guard g(mutex_);
    return handles_.closeQuery(query);
}

bool PcpSource::refreshProcesses(HostContext& h, Status& status, bool fromLatestFetch) {
    if (!lookupMetrics(h, {"proc.psinfo.cmd"}, status)) return false;
    const Metric* cmd = metric(h, "proc.psinfo.cmd");
    const bool fresh =
        h.livePidsAt && std::chrono::steady_clock::now() - *h.livePidsAt <= processListAge_;
    std::vector<pcp::ProfileEntry> profile{{cmd->desc.indom, true, {}}};
    if (fromLatestFetch && fresh && h.procAccess == 1) {
        // The processes of the latest fetch: only the commands of new ones are asked for.
        for (int pid : h.livePids) {
            if (!h.commandOf.contains(pid)) profile.front().instances.push_back(pid);
        }
        profile.front().all = false;
    } else {
        h.commandOf.clear();
    }
    if (profile.front().all || !profile.front().instances.empty()) {
        pmResult* r = fetch(h, {cmd->id}, profile, fetches_, status);
        if (r == nullptr) return false;
        const pmValueSet* vs = r->numpmid > 0 ? r->vset[0] : nullptr;
        if (vs == nullptr || vs->numval < 0) {
            // Refused ("No permission"): the host's processes are not for us to see.
            const int e = vs == nullptr ? PM_ERR_VALUE : vs->numval;
            pmFreeResult(r);
            if (e == PM_ERR_PERMISSION || e == -EACCES || e == -EPERM) {
                h.procAccess = 0;
                h.processByName.clear();
                return true;
            }
            status = statusOf(e);
            return false;
        }
        for (int i = 0; i < vs->numval; ++i) {
            pmAtomValue a{};
            if (pmExtractValue(vs->valfmt, &vs->vlist[i], PM_TYPE_STRING, &a, PM_TYPE_STRING) < 0) {
                continue;
            }
            h.commandOf[vs->vlist[i].inst] = a.cp;
            std::free(a.cp);
        }
        pmFreeResult(r);
        if (!profile.front().all) {
            // Asked for and not answered: ended since the fetch that listed them.
            std::erase_if(h.livePids, [&](int pid) { return !h.commandOf.contains(pid); });
        }
        if (profile.front().all) {
            h.livePids.clear();
            for (const auto& [pid, command] : h.commandOf) h.livePids.push_back(pid);
            std::sort(h.livePids.begin(), h.livePids.end());
            h.livePidsAt = std::chrono::steady_clock::now();
        }
    }
    // Names in ascending pid order, of the processes listed that still have a command; the
    // commands of processes gone are forgotten (their pids may come back for others).
    std::unordered_map<int, std::string> kept;
    std::vector<int> pids;
    std::vector<std::string> commands;
    for (int pid : h.livePids) {
        auto it = h.commandOf.find(pid);
        if (it == h.commandOf.end()) continue;  // ended before its command was asked
        pids.push_back(pid);
        commands.push_back(it->second);
        kept.emplace(pid, std::move(it->second));
    }
    h.commandOf = std::move(kept);
    const std::vector<std::string> names = instance_names::processNames(commands);
    h.processByName.clear();
    for (std::size_t i = 0; i < names.size(); ++i) h.processByName[names[i]] = pids[i];
    // An empty answer from a proc agent that serves nobody else looks the same as a refusal.
    h.procAccess = pids.empty() ? 0 : 1;
    return true;
}

Status PcpSource::addCounter(QueryHandle query, const std::string& path, CounterHandle& counter) {
    std::lock_guard g(mutex_);
    if (handles_.findQuery(query) == nullptr) return PDH_INVALID_HANDLE;
    const std::optional<CounterPath> p = parseCounterPath(path);
    if (!p) return PDH_CSTATUS_BAD_COUNTERNAME;
    const CounterKind* kind = findCounterKind(p->object, p->counter);
    if (kind == nullptr) return PDH_CSTATUS_NO_COUNTER;
    Status s = kSuccess;
    HostContext* h = host(p->machine, s);
    if (h == nullptr) return s;

    auto c = std::make_unique<pcp::Counter>();
    c->machine = p->machine;
    c->kind = kind;
    const bool total = p->hasInstance && p->instance == instance_names::kTotal;
    c->plan = pcp::planFor(kind->quantity, total);
    if (!lookupPlanMetrics(*h, *c, s)) return s;
    const bool perProcess = watchesProcesses(c->plan);
    if (perProcess && h->procAccess < 0 && !refreshProcesses(*h, s, false)) return s;
    if (perProcess && h->procAccess == 0) return PDH_CSTATUS_NO_COUNTER;

    placeCounter(*h, *c, *p, total, perProcess);
    if (c->plan.baseKind == pcp::Base::DiskTimeMillis && c->all) c->disks = countDisks(*h);
    if (kind->form == Form::PercentPerCore) c->cores = hostCores(*h);
    counter = handles_.addCounter(query, std::move(c));
    return kSuccess;
}

void PcpSource::placeCounter(HostContext& h, pcp::Counter& c, const CounterPath& path, bool total,
                             bool perProcess) {
    c.placed = objectHasInstances(*englishName(c.kind->object)) == path.hasInstance;
    if (!c.placed || !c.plan.perInstance) return;
    if (total) {
        c.all = true;
    } else if (perProcess) {
        auto it = h.processByName.find(path.instance);
        Status ignored = kSuccess;
        if (it == h.processByName.end() && refreshProcesses(h, ignored, false)) {
            it = h.processByName.find(path.instance);
        }
        c.placed = it != h.processByName.end();
        if (c.placed) c.inst = it->second;
    } else {
        placeOnNamedInstance(h, c, path.instance);
    }
}

std::int64_t PcpSource::hostCores(HostContext& h) {
    if (!h.cores) fetchFacts(h);
    return h.cores.value_or(1);
}

std::uint64_t PcpSource::countDisks(HostContext& h) {
    if (!h.disks) fetchFacts(h);
    return std::max<std::uint64_t>(1, h.disks.value_or(1));
}

std::map<int, bool> PcpSource::fetchFacts(HostContext& h) {
    std::map<int, bool> up;
    Status ignored = kSuccess;
    const char* names[] = {"hinv.ncpu", "disk.dev.read_bytes", "network.interface.up"};
    std::vector<const Metric*> found;
    for (const char* n : names) {
        if (lookupMetrics(h, {n}, ignored)) found.push_back(metric(h, n));
        if (h.lost) return up;
    }
    if (found.empty()) return up;
    pmResult* r = fetchAll(h, found, fetches_, ignored);
    if (r == nullptr) return up;
    for (int i = 0; i < r->numpmid; ++i) {
        const pmValueSet* vs = r->vset[i];
        const Metric* m = nullptr;
        for (const Metric* f : found) {
            if (f->id == vs->pmid) m = f;
        }
        if (m == nullptr || vs->numval < 0) continue;
        if (m == metric(h, "hinv.ncpu")) {
            double n = 1;
            if (vs->numval == 1 && valueOf(vs, m->desc, 0, n)) h.cores = static_cast<int>(n);
        } else if (m == metric(h, "disk.dev.read_bytes")) {
            h.disks = static_cast<std::uint64_t>(vs->numval);
        } else {
            for (int k = 0; k < vs->numval; ++k) {
                double v = 1;
                valueOf(vs, m->desc, k, v);
                up[vs->vlist[k].inst] = v != 0;
            }
        }
    }
    pmFreeResult(r);
    return up;
}

Status PcpSource::removeCounter(CounterHandle counter) {
    std::lock_guard g(mutex_);
    return handles_.removeCounter(counter);
}

Status PcpSource::collectQueryData(QueryHandle query) {
    std::lock_guard g(mutex_);
    auto* q = handles_.findQuery(query);
    if (q == nullptr) return PDH_INVALID_HANDLE;
    if (q->counters.empty()) return PDH_NO_DATA;
    std::map<std::string, std::vector<pcp::Counter*>> byMachine;
    handles_.forEachCounter(*q, [&](const std::unique_ptr<pcp::Counter>& c) {
        byMachine[c->machine].push_back(c.get());
    });
    for (auto& [machine, list] : byMachine) {
        auto it = hosts_.find(machine);
        // A host that was lost stays lost for its queries until it is connected again.
        if (it == hosts_.end() || !it->second->context || it->second->lost) {
            return PDH_CSTATUS_NO_MACHINE;
        }
        const Status s = collectHost(*it->second, list);
        if (s != kSuccess) return s;
    }
    ++q->data.collections;
    return kSuccess;
}

Status PcpSource::collectHost(HostContext& h, const std::vector<pcp::Counter*>& counters) {
    std::vector<pmID> ids = metricIdsOf(counters);
    const std::vector<pcp::ProfileEntry> profile = profileWatchedProcesses(h, counters);
    if (!profile.empty() && profile.front().all) {
        for (const pcp::Counter* c : counters) {
            if (!watchesProcesses(c->plan)) continue;
            const pmID listing = listingMetric(h, *c)->id;
            if (std::find(ids.begin(), ids.end(), listing) == ids.end()) ids.push_back(listing);
            break;
        }
    }
    Status s = kSuccess;
    pmResult* r = fetch(h, ids, profile, fetches_, s);
    if (r == nullptr) return s;
    ValueSets sets;
    sets.reserve(static_cast<std::size_t>(r->numpmid));
    for (int i = 0; i < r->numpmid; ++i) {
        IndexedSet& set = sets[r->vset[i]->pmid];
        set.set = r->vset[i];
        // A look-up per counter instead of a pass over every value (a Top 10 reads hundreds).
        if (set.set->numval > 8) {
            set.byInstance.reserve(static_cast<std::size_t>(set.set->numval));
            for (int k = 0; k < set.set->numval; ++k) set.byInstance[set.set->vlist[k].inst] = k;
        }
    }
    if (!profile.empty() && profile.front().all) noteLiveProcesses(h, counters, sets);
    const std::uint64_t now = nanos(r->timestamp);
    for (pcp::Counter* c : counters) takeReading(*c, sets, now);
    pmFreeResult(r);
    return kSuccess;
}

Status PcpSource::formattedLarge(CounterHandle counter, std::int64_t& value) {
    std::lock_guard g(mutex_);
    value = 0;
    const auto* entry = handles_.findCounter(counter);
    if (entry == nullptr) return PDH_INVALID_HANDLE;
    const pcp::Counter& c = *entry->data;
    return formattedValue(c.rate, c.status, handles_.queryOf(*entry).data.collections, c.kind->form,
                          c.cores, value);
}

Status PcpSource::lookupNameByIndex(const std::string& machine, std::uint32_t index,
                                    std::string& name) {
    std::lock_guard g(mutex_);
    Status s = kSuccess;
    if (host(machine, s) == nullptr) return s;
    const std::optional<std::string_view> english = englishName(index);
    if (!english) return PDH_INVALID_ARGUMENT;
    name = std::string(*english);
    return kSuccess;
}

Status PcpSource::enumObjects(const std::string& machine) {
    std::lock_guard g(mutex_);
    Status s = kSuccess;
    host(machine, s);
    return s;
}

bool PcpSource::instancesOf(HostContext& h, const std::string& object,
                            std::vector<std::string>& out, Status& status) {
    out.clear();
    const std::optional<std::uint32_t> i = indexOfEnglishName(object);
    if (!i || !isKnownObject(object)) {
        status = PDH_CSTATUS_NO_OBJECT;
        return false;
    }
    if (*i == index::System || *i == index::Memory) return true;
    if (*i == index::Process) return processInstances(h, out, status);
    const std::string source =
        pcp::instanceMetricOf(*i == index::Processor          ? Quantity::CpuTime
                              : *i == index::PhysicalDisk     ? Quantity::DiskReadBytes
                              : *i == index::NetworkInterface ? Quantity::NetReceived
                                                              : Quantity::PagingUsage);
    if (!lookupMetrics(h, {source}, status)) {
        if (status == PDH_CSTATUS_NO_COUNTER) status = PDH_CSTATUS_NO_OBJECT;
        return false;
    }
    InstanceList list;
    if (!instanceList(h, *metric(h, source), list, status)) return false;
    switch (*i) {
        case index::Processor:
            out = processorInstances(list);
            break;
        case index::PhysicalDisk:
            out = diskInstances(list);
            break;
        case index::NetworkInterface:
            out = interfaceInstances(list, interfacesUp(h));
            status = kSuccess;
            return true;  // no "_Total" for interfaces
        default:
            for (const auto& [id, name] : list) out.push_back(name);
            break;
    }
    out.emplace_back(instance_names::kTotal);
    return true;
}

bool PcpSource::processInstances(HostContext& h, std::vector<std::string>& out, Status& status) {
    if (!refreshProcesses(h, status, true)) return false;
    if (h.procAccess == 0) return true;  // refused: an empty list
    std::vector<std::pair<int, std::string>> byPid;
    for (const auto& [name, pid] : h.processByName) byPid.emplace_back(pid, name);
    std::sort(byPid.begin(), byPid.end());
    for (auto& [pid, name] : byPid) out.push_back(std::move(name));
    out.emplace_back(instance_names::kTotal);
    return true;
}

std::map<int, bool> PcpSource::interfacesUp(HostContext& h) {
    return fetchFacts(h);  // the state of each interface now, and the other facts again
}

Status PcpSource::enumObjectItems(const std::string& machine, const std::string& object,
                                  std::vector<std::string>& instances,
                                  std::vector<std::string>& counters) {
    std::lock_guard g(mutex_);
    instances.clear();
    counters.clear();
    Status s = kSuccess;
    HostContext* h = host(machine, s);
    if (h == nullptr) return s;
    if (!instancesOf(*h, object, instances, s)) return s;
    counters = counterNamesOf(object);
    return kSuccess;
}

bool PcpSource::hostFacts(const std::string& machine, HostFacts& out) {
    std::lock_guard g(mutex_);
    out = HostFacts{};
    Status s = kSuccess;
    HostContext* h = host(machine, s);
    if (h == nullptr) return false;
    const char* names[] = {"kernel.uname.release", "kernel.uname.distro"};
    std::vector<const Metric*> found;
    std::vector<std::optional<std::string>*> targets;
    for (std::size_t i = 0; i < 2; ++i) {
        Status ignored = kSuccess;
        if (lookupMetrics(*h, {names[i]}, ignored)) {
            found.push_back(metric(*h, names[i]));
            targets.push_back(i == 0 ? &out.kernelRelease : &out.distribution);
        }
        if (h->lost) return false;
    }
    if (found.empty()) return true;
    pmResult* r = fetchAll(*h, found, fetches_, s);
    if (r == nullptr) return false;
    for (int i = 0; i < r->numpmid && i < static_cast<int>(targets.size()); ++i) {
        const pmValueSet* vs = r->vset[i];
        if (vs->numval != 1) continue;
        pmAtomValue a{};
        if (pmExtractValue(vs->valfmt, &vs->vlist[0], PM_TYPE_STRING, &a, PM_TYPE_STRING) >= 0) {
            if (a.cp[0] != '\0' && a.cp != system_files::kUnknownDistribution) {
                *targets[static_cast<std::size_t>(i)] = a.cp;
            }
            std::free(a.cp);
        }
    }
    pmFreeResult(r);
    return true;
}

bool PcpSource::readKey(const std::string& machine, RegistryRoot root, const std::string& path,
                        RegistryValues& out) {
    HostFacts facts;
    if (!hostFacts(machine, facts)) return false;
    return host_registry::readKey(facts, root, path, out);
}

}  // namespace velkaro::perf
