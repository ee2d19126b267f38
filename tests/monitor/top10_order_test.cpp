#include <gtest/gtest.h>

#include <random>

#include "monitor/Top10Order.h"

namespace velkaro {
namespace {

// The exchange procedure itself, on indices: what the fast order must equal.
std::vector<std::size_t> byExchanges(std::vector<std::int64_t> v) {
    std::vector<std::size_t> at(v.size());
    for (std::size_t i = 0; i < at.size(); ++i) at[i] = i;
    for (std::size_t i = 0; i < v.size(); ++i) {
        for (std::size_t j = 0; j < v.size(); ++j) {
            if (v[i] > v[j]) {
                std::swap(v[i], v[j]);
                std::swap(at[i], at[j]);
            }
        }
    }
    return at;
}

TEST(Top10Order, EqualValuesTakeTheExchangeOrder) {
    struct Case {
        std::vector<std::int64_t> values;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {{}, {}},
        {{7}, {0}},
        // 5, 9, 5, 1 shows 9, 5, 5, 1: the second 5 comes first.
        {{5, 9, 5, 1}, {1, 2, 0, 3}},
        {{0, 0, 0}, {0, 1, 2}},
        {{1, 0, 0, 0}, {0, 1, 2, 3}},
        {{0, 0, 0, 1}, {3, 1, 2, 0}},
        {{-3, 4, -3, 4, -3}, {1, 3, 2, 0, 4}},
        {{INT64_MIN, INT64_MAX, 0}, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(byExchanges(c.values), c.order) << "the table itself";
        EXPECT_EQ(exchangeOrder(c.values), c.order);
    }
}

// Many ties (a host where most processes use 0 % CPU) are where the order of equals shows.
TEST(Top10Order, MatchesTheExchangesOnRandomLists) {
    std::mt19937 random(13);
    for (int round = 0; round < 20000; ++round) {
        const std::size_t n = random() % 40;
        const int spread = 1 + static_cast<int>(random() % 6);
        std::vector<std::int64_t> values(n);
        for (auto& v : values) v = static_cast<std::int64_t>(random() % spread) - 1;
        ASSERT_EQ(exchangeOrder(values), byExchanges(values)) << "round " << round;
    }
    // One long list, as a busy host has.
    std::vector<std::int64_t> values(3000);
    for (auto& v : values) v = random() % 4 == 0 ? static_cast<std::int64_t>(random() % 50) : 0;
    EXPECT_EQ(exchangeOrder(values), byExchanges(values));
}

}  // namespace
}  // namespace velkaro
