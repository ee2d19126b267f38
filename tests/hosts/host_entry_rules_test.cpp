/*
 * Checks the rules for host names and address ranges, and the messages for their failures. Two
 * tables feed the name and range checks, each row naming the one result it expects. A range has to
 * pass on its addresses, then on its net, then on its order, and the groups of an address are kept
 * as text, which the net comparison depends on.
 */
#include <gtest/gtest.h>

#include "hosts/CaseName.h"
#include "hosts/HostEntryRules.h"

namespace velkaro {
namespace {

using test::caseName;

struct HostNameCase {
    const char* text;
    EntryCheck expected;
};

class HostNameCheckTest : public testing::TestWithParam<HostNameCase> {};

TEST_P(HostNameCheckTest, AcceptsLettersDigitsHyphensAndDots) {
    EXPECT_EQ(checkHostName(GetParam().text), GetParam().expected) << GetParam().text;
}

// Dotted addresses pass as names, since digits and dots are allowed. The last row holds a letter
// outside ASCII as two UTF-8 bytes, and neither byte counts as a letter.
INSTANTIATE_TEST_SUITE_P(Names, HostNameCheckTest,
                         testing::Values(HostNameCase{"server-01", EntryCheck::Ok},
                                         HostNameCase{"192.168.0.20", EntryCheck::Ok},
                                         HostNameCase{"Host.Example.org", EntryCheck::Ok},
                                         HostNameCase{"server 01", EntryCheck::InvalidHostName},
                                         HostNameCase{"a_b", EntryCheck::InvalidHostName},
                                         HostNameCase{"", EntryCheck::InvalidHostName},
                                         HostNameCase{"h\xc3\xa9te", EntryCheck::InvalidHostName}),
                         [](const auto& info) { return caseName(info.index, info.param.text); });

struct RangeCase {
    const char* first;
    const char* last;
    EntryCheck expected;
};

class RangeCheckTest : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeCheckTest, ChecksAddressesNetAndOrder) {
    EXPECT_EQ(checkRange(GetParam().first, GetParam().last), GetParam().expected)
        << GetParam().first << " to " << GetParam().last;
}

// The first address must be below the last, so two equal ones are no range. Nets are compared as
// text: "10.0.0" and "10.00.0" differ although their numbers agree. A group may be at most 255,
// and one with far too many digits must be refused, not overflow into a small number. In the last
// row the empty group counts as 0, which is below 9.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RangeCheckTest,
    testing::Values(RangeCase{"192.168.0.5", "192.168.0.9", EntryCheck::Ok},
                    RangeCase{"192.168.0.5", "192.168.0.5", EntryCheck::InvalidRange},
                    RangeCase{"192.168.0.9", "192.168.0.5", EntryCheck::InvalidRange},
                    RangeCase{"192.168.0.5", "192.168.1.9", EntryCheck::DifferentNet},
                    RangeCase{"10.0.0.1", "10.00.0.9", EntryCheck::DifferentNet},
                    RangeCase{"192.168.0.5", "192.168.0.300", EntryCheck::InvalidAddress},
                    RangeCase{"1.2.3.256", "1.2.3.9", EntryCheck::InvalidAddress},
                    RangeCase{"1.2.3", "1.2.3.9", EntryCheck::InvalidAddress},
                    RangeCase{"1.2.3.4.5", "1.2.3.9", EntryCheck::InvalidAddress},
                    RangeCase{"1.2.3.a", "1.2.3.9", EntryCheck::InvalidAddress},
                    RangeCase{"", "1.2.3.9", EntryCheck::InvalidAddress},
                    RangeCase{"1.2.3.99999999999999", "1.2.3.9", EntryCheck::InvalidAddress},
                    // An empty group reads as 0.
                    RangeCase{"1..2.3", "1..2.9", EntryCheck::Ok},
                    RangeCase{"1.2.3.", "1.2.3.9", EntryCheck::Ok}),
    [](const auto& info) {
        // The first part is made a std::string because two character pointers can't be joined with
        // a plus sign.
        return caseName(info.index, std::string(info.param.first) + "_" + info.param.last);
    });

TEST(EntryCheckTest, EveryFailureHasTheOperatorsMessage) {
    EXPECT_EQ(messageOf(EntryCheck::InvalidHostName),
              "Invalid Hostname, IP address or NetBIOS name");
    EXPECT_EQ(messageOf(EntryCheck::InvalidAddress), "Invalid IP address");
    EXPECT_EQ(messageOf(EntryCheck::DifferentNet), "IP addresses must be on the same C-net");
    EXPECT_EQ(messageOf(EntryCheck::InvalidRange), "Invalid IP range");
    // Success has an empty message.
    EXPECT_EQ(messageOf(EntryCheck::Ok), "");
}

TEST(EntryCheckTest, AddressGroupsKeepTheTextAsTyped) {
    // Leading zeros and the empty third group come back unchanged; reading them as numbers is left
    // to the range check.
    const auto groups = addressGroups("010.0..7");
    ASSERT_TRUE(groups.has_value());
    EXPECT_EQ(*groups, (std::array<std::string, 4>{"010", "0", "", "7"}));
}

}  // namespace
}  // namespace velkaro
