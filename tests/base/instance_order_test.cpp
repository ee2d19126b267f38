// The one order of instance names: numbers by value, the rest as text without case.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/InstanceOrder.h"

namespace velkaro {
namespace {

TEST(InstanceOrder, SortsEachKindOfBoxTheWayAPersonReadsIt) {
    struct Case {
        const char* what;
        std::vector<std::string> expected;
    };
    // Each list is already in the expected order. Digits come before letters, which puts "All"
    // after the processors but before "enp0s3". 2 comes before 10 by value, and the long numbers
    // exceed 64 bits, so they cannot be compared by converting them to integers. "01" and "1" are
    // equal in value and are then ordered as text.
    const Case cases[] = {
        {"processors",
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "All"}},
        {"disks", {"0 sda", "1 sdb", "2 nvme0n1", "10 sdk", "11 sdl", "All"}},
        {"network adapters", {"All", "enp0s3", "eth2", "eth10", "lo (Loopback)", "wlan0"}},
        {"case is ignored", {"all", "Bond0", "bond1", "ETH0"}},
        {"numbers longer than any integer",
         {"9", "99999999999999999999999", "100000000000000000000000"}},
        {"level by value, then by text", {"01", "1", "eth0", "Eth00", "ETH000", "x"}},
        {"a name that is a prefix of another", {"eth", "eth0", "eth0a", "eth0b"}},
    };
    // The fixed seed gives the same shuffles in every run, so a failure can be repeated.
    std::mt19937 shuffle(7);
    for (const auto& c : cases) {
        std::vector<std::string> names = c.expected;
        for (int round = 0; round < 5; ++round) {
            std::shuffle(names.begin(), names.end(), shuffle);
            std::sort(names.begin(), names.end(), instanceLess);
            // A full match from five different starting orders also shows that names of equal
            // value do not keep the order they happened to arrive in.
            EXPECT_EQ(names, c.expected) << c.what;
        }
    }
}

TEST(InstanceOrder, IsAStrictOrderSoEveryStoredPositionNamesOneItem) {
    // Many of these names are equal by value or without case, such as "0" and "00" or "All" and
    // "all", where an order most easily calls two names the same.
    const std::vector<std::string> names = {"",   "0",  "00",  "1",   "01",  "10",  "a",      "A",
                                            "a1", "A1", "a01", "a10", "All", "all", "_Total", "b"};
    for (const std::string& a : names) {
        EXPECT_FALSE(instanceLess(a, a)) << a;
        for (const std::string& b : names) {
            if (a != b) {
                // Exactly one of the two directions must hold, so different names are never level.
                EXPECT_NE(instanceLess(a, b), instanceLess(b, a)) << a << " / " << b;
            }
            for (const std::string& c : names) {
                // Sorting also needs the order to carry over from pair to pair; all 16 * 16 * 16 =
                // 4096 triples are tried.
                if (instanceLess(a, b) && instanceLess(b, c)) {
                    EXPECT_TRUE(instanceLess(a, c)) << a << " < " << b << " < " << c;
                }
            }
        }
    }
}

}  // namespace
}  // namespace velkaro
