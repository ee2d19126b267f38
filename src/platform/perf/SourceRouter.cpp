/*
 * Passes each counter and registry call to one backend, picked by route() from the added routes,
 * then the mode, then whether the machine is local. The router hands out handles of its own: a
 * query stands for one backend query per source, opened by addCounter when a first counter needs
 * it, and a counter stands for a source and that source's handle. lock_ guards the handle table,
 * the routes and the local-address caches. Collecting and reading copy what they need under it and
 * call the source after releasing it, so a slow host does not hold up calls for others.
 */
#include "platform/perf/SourceRouter.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>

#include "platform/perf/CounterPath.h"

namespace velkaro::perf {

namespace {

// IPv4 addresses in dotted form, loopback included; other families are skipped, as are interfaces
// without an address. The set is empty when the kernel gives no list.
std::set<std::string> interfaceAddresses() {
    std::set<std::string> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
        // The bytes are copied into a real sockaddr_in because reading them through a cast pointer
        // would break the aliasing rules.
        sockaddr_in sin{};
        std::copy_n(reinterpret_cast<const char*>(a->ifa_addr), sizeof sin,
                    reinterpret_cast<char*>(&sin));
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &sin.sin_addr, text, sizeof text) != nullptr) out.insert(text);
    }
    ::freeifaddrs(list);
    return out;
}

}  // namespace

bool parseSourceMode(const std::string& text, SourceMode& out) {
    if (equalNoCase(text, "auto")) {
        out = SourceMode::Auto;
    } else if (equalNoCase(text, "procfs")) {
        out = SourceMode::Procfs;
    } else if (equalNoCase(text, "pcp")) {
        out = SourceMode::Pcp;
    } else {
        return false;
    }
    return true;
}

SourceRouter::SourceRouter(SourceBackend local, SourceBackend remote)
    : local_(local), remote_(remote), localAddresses_{"localhost", "."} {
    // The buffer starts zeroed and its last byte is held back, so a name cut to fit still ends in
    // a null.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) == 0 && name[0] != '\0') localAddresses_.insert(name);
}

void SourceRouter::addRoute(SourceBackend backend, ServesMachine serves) {
    std::lock_guard g(lock_);
    // Appended at the end, since route() takes the first entry that claims a machine.
    routes_.push_back(Route{backend, std::move(serves)});
}

void SourceRouter::addLocalAddress(const std::string& address) {
    std::lock_guard g(lock_);
    localAddresses_.insert(address);
    // A remembered "not local" for this very address would otherwise outlive its addition.
    lastLocal_.reset();
}

bool SourceRouter::isLocal(const std::string& machine) const {
    std::lock_guard g(lock_);
    // This match is exact, while the names below compare without case: "LOCALHOST" after
    // "localhost" misses here and is worked out again, with the same answer.
    if (lastLocal_ && lastLocal_->first == machine) return lastLocal_->second;
    const bool local = isLocalLocked(machine);
    lastLocal_.emplace(machine, local);
    return local;
}

bool SourceRouter::isLocalLocked(const std::string& machine) const {
    in_addr a{};
    if (::inet_pton(AF_INET, machine.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127) {
        return true;
    }
    const auto named = [&](const std::set<std::string>& names) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& l) { return equalNoCase(l, machine); });
    };
    if (named(localAddresses_)) return true;
    if (!interfaceAddresses_) interfaceAddresses_ = interfaceAddresses();
    return named(*interfaceAddresses_);
}

SourceBackend SourceRouter::route(const std::string& machine) const {
    {
        // `serves` runs with lock_ held, so it must not call a router method that takes the lock.
        // The block ends before isLocal, which locks the same non-recursive mutex again.
        std::lock_guard g(lock_);
        for (const Route& r : routes_) {
            if (r.serves(machine)) return r.backend;
        }
    }
    switch (mode_.load()) {
        case SourceMode::Procfs:
            return local_;
        case SourceMode::Pcp:
            return remote_;
        case SourceMode::Auto:
            break;
    }
    return isLocal(machine) ? local_ : remote_;
}

bool SourceRouter::goesToRemote(const std::string& machine) const {
    // Compares source pointers, so a route whose backend shares the remote source counts as remote
    // too.
    return route(machine).source == remote_.source;
}

Status SourceRouter::connectMachine(const std::string& machine) {
    return route(machine).source->connectMachine(machine);
}

Status SourceRouter::openQuery(QueryHandle& query) {
    // The backends' queries are opened when the first counter says which source it needs.
    std::lock_guard g(lock_);
    query = handles_.openQuery();
    return kSuccess;
}

Status SourceRouter::closeQuery(QueryHandle query) {
    std::vector<Part> parts;
    {
        std::lock_guard g(lock_);
        const auto* q = handles_.findQuery(query);
        if (q == nullptr) return PDH_INVALID_HANDLE;
        // Copied before the entry goes, so the backend queries can be closed once the lock is
        // released. Their statuses are dropped: the router's handle is gone either way.
        parts = q->data.parts;
        handles_.closeQuery(query);
    }
    for (const Part& p : parts) p.source->closeQuery(p.query);
    return kSuccess;
}

// Works in three steps, with the lock released around the calls into the source: find the backend
// query, open one if there is none, then add the counter and record it. The query may be closed
// between steps, so each locked step looks it up again by handle instead of keeping a pointer.
Status SourceRouter::addCounter(QueryHandle query, const std::string& path,
                                CounterHandle& counter) {
    // The source checks the rest of the path.
    const std::optional<std::string_view> machine = counterPathMachine(path);
    if (!machine) return PDH_CSTATUS_BAD_COUNTERNAME;
    Source* source = route(std::string(*machine)).source;
    // 0 means that the query has no part for this source yet, which relies on sources not using 0
    // as a query handle.
    QueryHandle backendQuery = 0;
    {
        std::lock_guard g(lock_);
        const auto* q = handles_.findQuery(query);
        if (q == nullptr) return PDH_INVALID_HANDLE;
        const std::vector<Part>& parts = q->data.parts;
        auto part = std::find_if(parts.begin(), parts.end(),
                                 [&](const Part& p) { return p.source == source; });
        if (part != parts.end()) backendQuery = part->query;
    }
    if (backendQuery == 0) {
        const Status s = source->openQuery(backendQuery);
        if (s != kSuccess) return s;
        std::lock_guard g(lock_);
        auto* q = handles_.findQuery(query);
        // The query was closed while the source was opening its own; no part records that one, so
        // it is closed here or it would stay open.
        if (q == nullptr) {
            source->closeQuery(backendQuery);
            return PDH_INVALID_HANDLE;
        }
        // Recorded before the counter is added: if the source refuses the counter, the next one
        // reuses this backend query, and closeQuery still closes it.
        q->data.parts.push_back(Part{source, backendQuery});
    }
    CounterHandle inner = 0;
    const Status s = source->addCounter(backendQuery, path, inner);
    if (s != kSuccess) return s;
    std::lock_guard g(lock_);
    // A query closed meanwhile closes its backend queries, and their counters with them.
    counter = handles_.addCounter(query, Counter{source, inner});
    return counter == 0 ? PDH_INVALID_HANDLE : kSuccess;
}

// Only the counter goes. The backend query stays among the query's parts, even without counters,
// until closeQuery.
Status SourceRouter::removeCounter(CounterHandle counter) {
    Counter c{};
    {
        std::lock_guard g(lock_);
        const auto* entry = handles_.findCounter(counter);
        if (entry == nullptr) return PDH_INVALID_HANDLE;
        c = entry->data;
        handles_.removeCounter(counter);
    }
    return c.source->removeCounter(c.handle);
}

Status SourceRouter::collectQueryData(QueryHandle query) {
    std::vector<Part> parts;
    {
        std::lock_guard g(lock_);
        const auto* q = handles_.findQuery(query);
        if (q == nullptr) return PDH_INVALID_HANDLE;
        parts = q->data.parts;
    }
    // No counter has brought in a source yet, so there is nothing to collect.
    if (parts.empty()) return PDH_NO_DATA;
    for (const Part& p : parts) {
        const Status s = p.source->collectQueryData(p.query);
        // The first failure ends the round: with three parts and the second failing, the first has
        // a new reading and the third is not asked.
        if (s != kSuccess) return s;
    }
    return kSuccess;
}

// Returns a copy, so the caller can use it without the lock even if another thread removes the
// counter meanwhile.
SourceRouter::Counter SourceRouter::backendCounter(CounterHandle counter) {
    std::lock_guard g(lock_);
    const auto* entry = handles_.findCounter(counter);
    return entry == nullptr ? Counter{} : entry->data;
}

Status SourceRouter::formattedLarge(CounterHandle counter, std::int64_t& value) {
    const Counter c = backendCounter(counter);
    if (c.source == nullptr) {
        // Outputs are reset on an unknown handle, here and in formattedArray, so a caller's
        // earlier figures do not pass for new ones.
        value = 0;
        return PDH_INVALID_HANDLE;
    }
    return c.source->formattedLarge(c.handle, value);
}

bool SourceRouter::collectsEveryProcess(const std::string& machine) {
    return route(machine).source->collectsEveryProcess(machine);
}

Status SourceRouter::formattedArray(CounterHandle counter, std::vector<InstanceValue>& out) {
    const Counter c = backendCounter(counter);
    if (c.source == nullptr) {
        out.clear();
        return PDH_INVALID_HANDLE;
    }
    return c.source->formattedArray(c.handle, out);
}

Status SourceRouter::lookupNameByIndex(const std::string& machine, std::uint32_t index,
                                       std::string& name) {
    return route(machine).source->lookupNameByIndex(machine, index, name);
}

Status SourceRouter::enumObjects(const std::string& machine) {
    return route(machine).source->enumObjects(machine);
}

Status SourceRouter::enumObjectItems(const std::string& machine, const std::string& object,
                                     std::vector<std::string>& instances,
                                     std::vector<std::string>& counters) {
    return route(machine).source->enumObjectItems(machine, object, instances, counters);
}

bool SourceRouter::readKey(const std::string& machine, RegistryRoot root, const std::string& path,
                           RegistryValues& out) {
    // A backend may come without a registry; its machines then read as having no such key, with
    // `out` emptied.
    RemoteRegistry* r = route(machine).registry;
    if (r == nullptr) {
        out.clear();
        return false;
    }
    return r->readKey(machine, root, path, out);
}

}  // namespace velkaro::perf
