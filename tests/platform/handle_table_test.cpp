// The handle bookkeeping every source shares: what the sources' callers rely on when they
// keep handles past a close.

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace velkaro::perf
