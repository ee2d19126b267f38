// The handle bookkeeping every source shares: what the sources' callers rely on when they
// keep handles past a close.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/perf/HandleTable.h"

namespace velkaro::perf {
namespace {

struct QueryData {
    int collections = 0;
};
using Table = HandleTable<QueryData, std::string>;

std::vector<std::string> pathsOf(Table& table, QueryHandle query) {
    std::vector<std::string> out;
    table.forEachCounter(*table.findQuery(query), [&](const std::string& p) { out.push_back(p); });
    return out;
}

TEST(HandleTable, QueriesAndCountersShareOneSequenceThatNeverRepeats) {
    Table table;
    const QueryHandle first = table.openQuery();
    const CounterHandle counter = table.addCounter(first, "a");
    const QueryHandle second = table.openQuery();
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(counter, 2u);
    EXPECT_EQ(second, 3u);
    ASSERT_EQ(table.closeQuery(first), kSuccess);
    // A handle kept past the close must not reach whatever is opened next.
    EXPECT_EQ(table.openQuery(), 4u);
    EXPECT_EQ(table.addCounter(second, "b"), 5u);
    EXPECT_EQ(table.findQuery(first), nullptr);
    EXPECT_EQ(table.findCounter(counter), nullptr);
}

TEST(HandleTable, ClosingAQueryEndsOnlyItsCountersAndStaleHandlesAreRefused) {
    Table table;
    const QueryHandle closed = table.openQuery();
    const QueryHandle kept = table.openQuery();
    const CounterHandle ended = table.addCounter(closed, "ended");
    const CounterHandle a = table.addCounter(kept, "a");
    const CounterHandle b = table.addCounter(kept, "b");
    const CounterHandle c = table.addCounter(kept, "c");
    ASSERT_EQ(table.closeQuery(closed), kSuccess);

    EXPECT_EQ(table.closeQuery(closed), PDH_INVALID_HANDLE);
    EXPECT_EQ(table.removeCounter(ended), PDH_INVALID_HANDLE);
    EXPECT_EQ(table.addCounter(closed, "late"), 0u);
    EXPECT_EQ(pathsOf(table, kept), (std::vector<std::string>{"a", "b", "c"}));

    // Removing one counter keeps the others in the order they were added.
    ASSERT_EQ(table.removeCounter(b), kSuccess);
    EXPECT_EQ(table.removeCounter(b), PDH_INVALID_HANDLE);
    EXPECT_EQ(pathsOf(table, kept), (std::vector<std::string>{"a", "c"}));
    ASSERT_NE(table.findCounter(c), nullptr);
    EXPECT_EQ(&table.queryOf(*table.findCounter(c)), table.findQuery(kept));
    EXPECT_EQ(table.findCounter(a)->query, kept);
    EXPECT_EQ(table.openQueries(), (std::vector<QueryHandle>{kept}));
}

// Counters are found by their handle among gaps: every third removed, a query's handle in
// between, handles never given and handles of a closed query.
TEST(HandleTable, EveryCounterIsFoundByItsHandleAndNothingElseIs) {
    Table table;
    const QueryHandle query = table.openQuery();
    std::vector<CounterHandle> handles;
    for (int i = 0; i < 50; ++i) {
        handles.push_back(table.addCounter(query, std::to_string(i)));
        if (i == 20) handles.push_back(table.openQuery());  // a query's handle among them
    }
    std::vector<std::string> left;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (i == 21) continue;  // the query
        if (i % 3 == 0) {
            ASSERT_EQ(table.removeCounter(handles[i]), kSuccess) << i;
        } else {
            left.push_back(std::to_string(i < 21 ? i : i - 1));
        }
    }
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const bool live = i != 21 && i % 3 != 0;
        EXPECT_EQ(table.findCounter(handles[i]) != nullptr, live) << i;
    }
    EXPECT_EQ(pathsOf(table, query), left);
    for (const CounterHandle never : {CounterHandle{0}, handles.back() + 1, handles.back() + 100}) {
        EXPECT_EQ(table.findCounter(never), nullptr) << never;
        EXPECT_EQ(table.removeCounter(never), PDH_INVALID_HANDLE) << never;
    }
    ASSERT_EQ(table.closeQuery(query), kSuccess);
    for (const CounterHandle h : handles) EXPECT_EQ(table.findCounter(h), nullptr) << h;
}

}  // namespace
}  // namespace velkaro::perf
