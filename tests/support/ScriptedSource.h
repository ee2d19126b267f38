#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/perf/CounterPath.h"
#include "platform/perf/HandleTable.h"
#include "platform/perf/Source.h"
#include "platform/perf/SourceRouter.h"
#include "platform/registry/RegistryValue.h"

namespace velkaro::perf {

class ScriptedSource;

// One scripted host. Its objects, counter values and failures are set through these calls,
// before or while the host is in use (each call takes the source's lock). Object and counter
// names are the English names of the standard indices ("Processor", "% Processor Time").
// Collections are counted per query for values and per host for failures, both from 1.
class ScriptedHost {
public:
    // An object and its instances in the order the host lists them (none for an object without
    // instances, such as "System"). An object that is never declared is missing: its
    // enumeration fails and its counters are not there.
    ScriptedHost& object(const std::string& name, std::vector<std::string> instances = {});
    // Values of a counter after collection 1, 2, ... of its query; the last one repeats.
    // Instance "*" scripts every instance of the object at once; "" is for objects without
    // instances. Scripting a counter of an undeclared object declares the object.
    ScriptedHost& counter(const std::string& object, const std::string& instance,
                          const std::string& counter, std::vector<std::int64_t> values);
    // The counter is not there (adding it gives PDH_CSTATUS_NO_COUNTER) on every instance.
    ScriptedHost& missingCounter(const std::string& object, const std::string& counter);
    // The host's name for a standard index, where it differs from the English one.
    ScriptedHost& name(std::uint32_t index, const std::string& localName);

    ScriptedHost& failConnect(Status status = PDH_CANNOT_CONNECT_MACHINE);
    ScriptedHost& failOpenQuery(Status status = PDH_INVALID_HANDLE);
    // Collection `n` of the host (counted over all its queries) and every later one fail.
    ScriptedHost& failCollectFrom(int n, Status status = PDH_CSTATUS_NO_MACHINE);
    // Reading this counter fails with `status` (instance "*": every instance).
    ScriptedHost& failFormatted(const std::string& object, const std::string& instance,
                                const std::string& counter, Status status = PDH_INVALID_DATA);
    // Enumeration `n` of this object's items (counted from 1) and every later one fail.
    ScriptedHost& failEnumFrom(const std::string& object, int n,
                               Status status = PDH_CSTATUS_NO_OBJECT);
    // Values of a key of the host's registry (the key then opens).
    ScriptedHost& registryKey(const std::string& path, RegistryValues values);
    // The host's registry cannot be reached at all.
    ScriptedHost& registryUnreachable();
    // The host takes one counter for every process ("Process(*)\counter") and gives each
    // process's value, as scripted, through formattedArray.
    ScriptedHost& collectsEveryProcess();

    // A complete host: one processor pair, one disk, an interface and the loopback, the
    // System, Memory and Paging File counters and four processes, with plain values.
    ScriptedHost& standard();

private:
    friend class ScriptedSource;
    explicit ScriptedHost(std::mutex& lock) : lock_(lock) {}

    struct Object {
        std::vector<std::string> instances;
        int enumerations = 0;
        int enumFailFrom = 0;
        Status enumFailStatus = kSuccess;
    };
    struct Values {
        std::vector<std::int64_t> sequence;
    };

    // Finds the object by name without regard to case.
    Object* findObject(const std::string& name);
    const std::vector<std::int64_t>* findValues(const CounterPath& p) const;
    std::optional<Status> formattedFailure(const CounterPath& p) const;
    bool counterMissing(const CounterPath& p) const;

    std::mutex& lock_;
    std::map<std::string, Object, CaseInsensitiveLess> objects_;
    // Keyed "object(instance)\counter" in lower case.
    std::map<std::string, Values> values_;
    std::map<std::string, Status> formattedFailures_;
    std::vector<std::pair<std::string, std::string>> missing_;
    std::map<std::uint32_t, std::string> names_;
    std::optional<Status> connectFailure_;
    std::optional<Status> openQueryFailure_;
    int collectFailFrom_ = 0;
    Status collectFailStatus_ = kSuccess;
    int collections_ = 0;
    bool registryReachable_ = true;
    bool everyProcess_ = false;
    std::map<std::string, RegistryValues, CaseInsensitiveLess> registry_;
};

// A source of scripted hosts, for tests and demonstrations. It also records the calls made
// to it so that a test can see which queries are open and which counters they hold.
class ScriptedSource : public Source, public RemoteRegistry {
public:
    struct Call {
        std::string operation;  // "connectMachine", "openQuery", "addCounter", ...
        std::string argument;   // machine, path, object name, or the handle as text
        Status status = kSuccess;
    };

    ScriptedSource() = default;
    ScriptedSource(const ScriptedSource&) = delete;
    ScriptedSource& operator=(const ScriptedSource&) = delete;

    // The host of that machine (dotted address), created empty on first use.
    ScriptedHost& host(const std::string& machine);
    [[nodiscard]] bool hasHost(const std::string& machine) const;
    [[nodiscard]] std::vector<std::string> machines() const;

    // Loads hosts from a JSON script (the form is described in ScriptedSourceJson.cpp);
    // false with `error` set when the text or file is not a valid script.
    bool loadJson(const std::string& text, std::string& error);
    bool loadJsonFile(const std::filesystem::path& file, std::string& error);

    // What the callers did.
    [[nodiscard]] std::vector<Call> calls() const;
    [[nodiscard]] std::vector<QueryHandle> openQueries() const;
    // Paths of the counters currently in the query, in the order they were added.
    [[nodiscard]] std::vector<std::string> counterPaths(QueryHandle query) const;
    [[nodiscard]] int collections(const std::string& machine) const;

    // Source
    Status connectMachine(const std::string& machine) override;
    Status openQuery(QueryHandle& query) override;
    Status closeQuery(QueryHandle query) override;
    Status addCounter(QueryHandle query, const std::string& path, CounterHandle& counter) override;
    Status removeCounter(CounterHandle counter) override;
    Status collectQueryData(QueryHandle query) override;
    Status formattedLarge(CounterHandle counter, std::int64_t& value) override;
    bool collectsEveryProcess(const std::string& machine) override;
    Status formattedArray(CounterHandle counter, std::vector<InstanceValue>& out) override;
    Status lookupNameByIndex(const std::string& machine, std::uint32_t index,
                             std::string& name) override;
    Status enumObjects(const std::string& machine) override;
    Status enumObjectItems(const std::string& machine, const std::string& object,
                           std::vector<std::string>& instances,
                           std::vector<std::string>& counters) override;

    // RemoteRegistry (HKEY_LOCAL_MACHINE of the scripted host)
    bool readKey(const std::string& machine, RegistryRoot root, const std::string& path,
                 RegistryValues& out) override;

private:
    struct Counter {
        CounterPath path;
        std::string text;
    };
    struct Query {
        int collections = 0;  // successful ones; they select the scripted values
    };

    ScriptedHost* findHost(const std::string& machine);
    // The scripted value of one instance's counter after `collections` collections.
    static Status valueOf(const ScriptedHost& h, const CounterPath& p, int collections,
                          std::int64_t& value);
    static bool namesEveryProcess(const ScriptedHost& h, const CounterPath& p);
    Status record(std::string operation, std::string argument, Status status);

    mutable std::mutex lock_;
    std::map<std::string, std::unique_ptr<ScriptedHost>> hosts_;
    HandleTable<Query, Counter> handles_;  // under lock_
    std::vector<Call> calls_;
};

// Lets the router send the machines the scripted source has hosts for to it.
inline void routeScriptedHosts(SourceRouter& router, ScriptedSource& scripted) {
    router.addRoute(SourceBackend{&scripted, &scripted},
                    [&scripted](const std::string& machine) { return scripted.hasHost(machine); });
}

}  // namespace velkaro::perf
