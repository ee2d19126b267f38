#pragma once

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/perf/Source.h"

namespace velkaro::perf {

// The queries and counters a source has handed out, with what the source keeps for each.
// Queries and counters draw their handles from one sequence that starts at 1 and never
// repeats, so a stale handle of either kind is never taken for a live one. Every counter
// belongs to one query, which lists its counters in the order they were added; closing the
// query ends them. The table has no lock of its own: each source calls it under the lock
// that also guards the rest of its state (its own mutex, or libpcp's process-wide lock),
// because most calls change both together.
template <typename QueryData, typename CounterData>
class HandleTable {
public:
    struct QueryEntry {
        QueryData data{};
        std::vector<CounterHandle> counters;  // in the order they were added
    };
    struct CounterEntry {
        QueryHandle query = 0;
        CounterData data{};
    };

    QueryHandle openQuery() {
        const QueryHandle query = nextHandle_++;
        queries_[query];
        return query;
    }
    // Ends the query and its counters; PDH_INVALID_HANDLE when it is not open.
    Status closeQuery(QueryHandle query) {
        auto it = queries_.find(query);
        if (it == queries_.end()) return PDH_INVALID_HANDLE;
        for (CounterHandle c : it->second.counters) counters_.erase(c);
        queries_.erase(it);
        return kSuccess;
    }
    // The new counter's handle, or 0 when the query is not open.
    CounterHandle addCounter(QueryHandle query, CounterData data) {
        auto it = queries_.find(query);
        if (it == queries_.end()) return 0;
        const CounterHandle counter = nextHandle_++;
        counters_.emplace(counter, CounterEntry{query, std::move(data)});
        it->second.counters.push_back(counter);
        return counter;
    }
    // PDH_INVALID_HANDLE when the counter is not there.
    Status removeCounter(CounterHandle counter) {
        auto it = counters_.find(counter);
        if (it == counters_.end()) return PDH_INVALID_HANDLE;
        // Searched from the end: counters are mostly removed newest first (a Top 10 going),
        // and then each removal is one step, not a walk and a shift of the whole list.
        std::vector<CounterHandle>& list = queries_.at(it->second.query).counters;
        list.erase(std::find(list.rbegin(), list.rend(), counter).base() - 1);
        counters_.erase(it);
        return kSuccess;
    }

    // nullptr when the handle is not (or no longer) there.
    QueryEntry* findQuery(QueryHandle query) { return find(queries_, query); }
    const QueryEntry* findQuery(QueryHandle query) const { return find(queries_, query); }
    CounterEntry* findCounter(CounterHandle counter) { return find(counters_, counter); }
    const CounterEntry* findCounter(CounterHandle counter) const {
        return find(counters_, counter);
    }
    // The query a counter of the table belongs to.
    QueryEntry& queryOf(const CounterEntry& counter) { return queries_.at(counter.query); }
    // What the source keeps for each counter of the query, in the order they were added.
    template <typename Visit>
    void forEachCounter(const QueryEntry& query, Visit&& visit) {
        for (CounterHandle c : query.counters) visit(counters_.at(c).data);
    }
    [[nodiscard]] std::vector<QueryHandle> openQueries() const {
        std::vector<QueryHandle> out;
        out.reserve(queries_.size());
        for (const auto& [handle, entry] : queries_) out.push_back(handle);
        return out;
    }

private:
    template <typename Map>
    static auto find(Map& map, std::uint64_t handle) -> decltype(&map.begin()->second) {
        auto it = map.find(handle);
        return it == map.end() ? nullptr : &it->second;
    }

    std::map<QueryHandle, QueryEntry> queries_;
    // Looked up once per counter and collection: hashed, not a tree walk.
    std::unordered_map<CounterHandle, CounterEntry> counters_;
    std::uint64_t nextHandle_ = 1;
};

}  // namespace velkaro::perf
