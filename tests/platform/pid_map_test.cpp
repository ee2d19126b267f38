// The sorted map the procfs source keeps its processes in: entries come in any order and
// stay in pid order, which the look-ups rely on.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/perf/PidMap.h"

namespace velkaro::perf {
namespace {

std::vector<std::pair<int, std::string>> entries(const PidMap<std::string>& map) {
    return {map.begin(), map.end()};
}

TEST(PidMap, EntriesInAnyOrderStayInPidOrderAndAreFound) {
    PidMap<std::string> map;
    // Appended (rising), then before the first, between two, and again at the end.
    for (const int pid : {10, 20, 30, 5, 25, 40}) map[pid] = "p" + std::to_string(pid);
    map[20] += "!";  // an existing pid is not added twice
    EXPECT_EQ(entries(map),
              (std::vector<std::pair<int, std::string>>{
                  {5, "p5"}, {10, "p10"}, {20, "p20!"}, {25, "p25"}, {30, "p30"}, {40, "p40"}}));
    for (const int pid : {5, 10, 20, 25, 30, 40}) EXPECT_NE(map.find(pid), nullptr) << pid;
    for (const int pid : {0, 1, 15, 26, 41}) EXPECT_EQ(map.find(pid), nullptr) << pid;
}

TEST(PidMap, ErasingOneOrManyKeepsTheRestInOrder) {
    PidMap<std::string> map;
    for (int pid = 1; pid <= 9; ++pid) map[pid] = std::to_string(pid);
    map.erase(5);
    map.erase(50);  // not there: nothing happens
    map.eraseIf([](int pid, const std::string&) { return pid % 3 == 0; });
    EXPECT_EQ(entries(map), (std::vector<std::pair<int, std::string>>{
                                {1, "1"}, {2, "2"}, {4, "4"}, {7, "7"}, {8, "8"}}));
    EXPECT_EQ(map.find(5), nullptr);
    EXPECT_EQ(map.find(6), nullptr);
    ASSERT_NE(map.find(7), nullptr);
    EXPECT_EQ(*map.find(7), "7");
}

}  // namespace
}  // namespace velkaro::perf
