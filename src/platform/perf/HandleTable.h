#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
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
        std::erase_if(counters_, [&](const Slot& s) { return s.second.query == query; });
        queries_.erase(it);
        return kSuccess;
    }
    // The new counter's handle, or 0 when the query is not open.
    CounterHandle addCounter(QueryHandle query, CounterData data) {
        auto it = queries_.find(query);
        if (it == queries_.end()) return 0;
        const CounterHandle counter = nextHandle_++;
        counters_.emplace_back(counter, CounterEntry{query, std::move(data)});
        it->second.counters.push_back(counter);
        return counter;
    }
    // PDH_INVALID_HANDLE when the counter is not there.
    Status removeCounter(CounterHandle counter) {
        const auto it = slotOf(counter);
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
    CounterEntry* findCounter(CounterHandle counter) {
        const auto it = slotOf(counter);
        return it == counters_.end() ? nullptr : &it->second;
    }
    const CounterEntry* findCounter(CounterHandle counter) const {
        return const_cast<HandleTable*>(this)->findCounter(counter);
    }
    // The query a counter of the table belongs to.
    QueryEntry& queryOf(const CounterEntry& counter) { return queries_.at(counter.query); }
    // What the source keeps for each counter of the query, in the order they were added.
    template <typename Visit>
    void forEachCounter(const QueryEntry& query, Visit&& visit) {
        // The query's list is in handle order too, so each search starts where the last
        // one ended.
        auto from = counters_.begin();
        for (CounterHandle c : query.counters) {
            from = std::lower_bound(from, counters_.end(), c, handleBefore);
            visit(from->second.data);
        }
    }
    [[nodiscard]] std::vector<QueryHandle> openQueries() const {
        std::vector<QueryHandle> out;
        out.reserve(queries_.size());
        for (const auto& [handle, entry] : queries_) out.push_back(handle);
        return out;
    }

private:
    using Slot = std::pair<CounterHandle, CounterEntry>;
    static bool handleBefore(const Slot& s, CounterHandle h) { return s.first < h; }
    // The handles are distinct and rising, so a counter sits at most as far from the front
    // as its handle is from the front's: where none between was removed, exactly there.
    typename std::vector<Slot>::iterator slotOf(CounterHandle counter) {
        if (counters_.empty() || counter < counters_.front().first) return counters_.end();
        const std::size_t within =
            std::min<std::uint64_t>(counter - counters_.front().first, counters_.size() - 1);
        const auto guess = counters_.begin() + static_cast<std::ptrdiff_t>(within);
        if (guess->first == counter) return guess;
        const auto it = std::lower_bound(counters_.begin(), guess, counter, handleBefore);
        return it != guess && it->first == counter ? it : counters_.end();
    }
    template <typename Map>
    static auto find(Map& map, std::uint64_t handle) -> decltype(&map.begin()->second) {
        auto it = map.find(handle);
        return it == map.end() ? nullptr : &it->second;
    }

    std::map<QueryHandle, QueryEntry> queries_;
    // Handles only grow, so appending keeps the counters in handle order and a look-up is
    // a binary search. A Top 10 adds hundreds of counters a cycle: this way none of them
    // costs an allocation of its own, and closing their query is one pass.
    std::vector<Slot> counters_;
    std::uint64_t nextHandle_ = 1;
};

}  // namespace velkaro::perf
