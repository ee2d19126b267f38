/*
 * Pins how the text of a host-list entry is read. A text without " - " is a single host and is
 * passed on as it stands; with it, the text is a prefix of three groups and an inclusive span of
 * last groups. parseRange gives that span, expand turns it into addresses, and splitRange only
 * cuts the text in two without checking the ends.
 */
#include <gtest/gtest.h>

#include "hosts/CaseName.h"
#include "hosts/HostRange.h"

namespace velkaro {
namespace {

using test::caseName;

using Addresses = std::vector<std::string>;

TEST(HostRangeTest, ParsesPrefixAndBothLastGroups) {
    EXPECT_EQ(parseRange("192.168.0.10 - 192.168.0.40"), (HostRange{"192.168.0", 10, 40}));
    // The second address's prefix is not consulted.
    EXPECT_EQ(parseRange("10.0.0.5 - 10.0.1.7"), (HostRange{"10.0.0", 5, 7}));
    // A single address is no range, which is told apart from a range that yields nothing.
    EXPECT_EQ(parseRange("10.0.0.5"), std::nullopt);
}

// An empty address list means the text stands for no host at all; it is not an error.
struct ExpandCase {
    const char* text;
    Addresses addresses;
};

class ExpandTest : public testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandTest, GivesTheAddressesOfTheEntry) {
    EXPECT_EQ(expand(GetParam().text), GetParam().addresses);
}

// Two numbers test the upper limit. 256 is one more than a group can hold, and 4294967297 is 2^32
// + 1, which would pass for 1 if it were cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Entries, ExpandTest,
    testing::Values(ExpandCase{"host-a", {"host-a"}}, ExpandCase{"10.0.0.1", {"10.0.0.1"}},
                    ExpandCase{"192.168.0.10 - 192.168.0.12",
                               {"192.168.0.10", "192.168.0.11", "192.168.0.12"}},
                    ExpandCase{"192.168.0.250 - 192.168.0.255",
                               {"192.168.0.250", "192.168.0.251", "192.168.0.252", "192.168.0.253",
                                "192.168.0.254", "192.168.0.255"}},
                    ExpandCase{"10.0.0.5 - 10.0.1.7", {"10.0.0.5", "10.0.0.6", "10.0.0.7"}},
                    ExpandCase{"10.0.0.9 - 10.0.0.3", {}},  // runs backwards
                    ExpandCase{"10.0.0.7 - 10.0.0.7", {"10.0.0.7"}},
                    // Hand-edited texts that are no range stand for no address, and never make the
                    // expansion run past the text or through the whole number range.
                    ExpandCase{"10.0.0 - 10.0.0.9", {}}, ExpandCase{"10.0.0.1 - 10.0.0", {}},
                    ExpandCase{"10.0.0.1 - 10.0.0.", {}}, ExpandCase{"10.0.0.x - 10.0.0.4", {}},
                    ExpandCase{"10.0.0.1 - 10.0.0.256", {}},
                    ExpandCase{"10.0.0.1 - 10.0.0.4294967297", {}}, ExpandCase{" - ", {}}),
    [](const auto& info) { return caseName(info.index, info.param.text); });

TEST(HostRangeTest, SplitsAtTheFirstSeparatorForEditing) {
    EXPECT_EQ(splitRange("10.0.0.1 - 10.0.0.9"),
              std::make_pair(std::string("10.0.0.1"), std::string("10.0.0.9")));
    // Later separators stay in the second part, so no text is lost.
    EXPECT_EQ(splitRange("a - b - c"), std::make_pair(std::string("a"), std::string("b - c")));
}

}  // namespace
}  // namespace velkaro
