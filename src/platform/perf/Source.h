#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/perf/Status.h"

namespace velkaro::perf {

using QueryHandle = std::uint64_t;
using CounterHandle = std::uint64_t;

// One instance's value of a counter that names all of them.
struct InstanceValue {
    std::string name;
    std::int64_t value = 0;
};

// A source of performance counters for named machines, shaped like the counter API the
// monitor was designed around: connect a machine, open a query, add counters by path
// ("\\machine\object(instance)\counter"), collect, read formatted 64-bit values, look up
// names by standard index, enumerate instances. Rates and percentages are formed between
// the last two collections of a query. Every call returns within a bounded time.
// Implementations are safe to call from several threads.
class Source {
public:
    virtual ~Source() = default;

    virtual Status connectMachine(const std::string& machine) = 0;
    virtual Status openQuery(QueryHandle& query) = 0;
    virtual Status closeQuery(QueryHandle query) = 0;
    virtual Status addCounter(QueryHandle query, const std::string& path,
                              CounterHandle& counter) = 0;
    virtual Status removeCounter(CounterHandle counter) = 0;
    // One collection of every counter of the query; a failure means the host is lost.
    virtual Status collectQueryData(QueryHandle query) = 0;
    // The counter's value as a signed 64-bit integer (PDH_FMT_LARGE).
    virtual Status formattedLarge(CounterHandle counter, std::int64_t& value) = 0;
    // The machine's name for a standard object or counter index.
    virtual Status lookupNameByIndex(const std::string& machine, std::uint32_t index,
                                     std::string& name) = 0;
    // Refreshes the machine's object list.
    virtual Status enumObjects(const std::string& machine) = 0;
    // Instances (and counter names) of the named object on the machine.
    virtual Status enumObjectItems(const std::string& machine, const std::string& object,
                                   std::vector<std::string>& instances,
                                   std::vector<std::string>& counters) = 0;

    // Whether a counter whose instance is "*" ("\\m\Process(*)\% Processor Time") can be
    // added for the machine's processes: one counter then reads them all, each collection
    // taking the processes listed then. Sources that cannot leave these two as they are.
    virtual bool collectsEveryProcess(const std::string& /*machine*/) { return false; }
    // The value of every instance of such a counter, in the machine's order.
    virtual Status formattedArray(CounterHandle /*counter*/, std::vector<InstanceValue>& out) {
        out.clear();
        return PDH_INVALID_HANDLE;
    }
};

}  // namespace velkaro::perf
