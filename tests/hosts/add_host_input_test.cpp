/*
 * Checks how the input for adding a host is validated, filled from an existing entry, turned into
 * the text to store and expanded into addresses. An input is either a single host or a range, and
 * its mode decides which boxes count. A table drives the validation, and plain tests cover the
 * conversions.
 */
#include <gtest/gtest.h>

#include "hosts/AddHostInput.h"
#include "hosts/CaseName.h"

namespace velkaro {
namespace {

using test::caseName;
using Mode = AddHostInput::Mode;

struct InputCase {
    AddHostInput input;
    EntryCheck expected;
};

class AddHostInputCheckTest : public testing::TestWithParam<InputCase> {};

// Only the boxes of the mode in use are checked: what the other mode's boxes still hold
// does not matter.
TEST_P(AddHostInputCheckTest, ChecksTheBoxesOfTheModeInUse) {
    EXPECT_EQ(checkInput(GetParam().input), GetParam().expected);
}

// Both modes get the name "a_b" with the same valid range: it is refused as a single host and
// ignored as a range.
INSTANTIATE_TEST_SUITE_P(
    Inputs, AddHostInputCheckTest,
    testing::Values(
        InputCase{{Mode::Single, "server-01", "x", "y"}, EntryCheck::Ok},
        InputCase{{Mode::Single, "server 01", "", ""}, EntryCheck::InvalidHostName},
        InputCase{{Mode::Single, "a_b", "192.168.0.5", "192.168.0.9"}, EntryCheck::InvalidHostName},
        InputCase{{Mode::Range, "a_b", "192.168.0.5", "192.168.0.9"}, EntryCheck::Ok},
        InputCase{{Mode::Range, "", "192.168.0.5", "192.168.0.5"}, EntryCheck::InvalidRange},
        InputCase{{Mode::Range, "", "192.168.0.5", "192.168.1.9"}, EntryCheck::DifferentNet},
        InputCase{{Mode::Range, "", "192.168.0.5", "192.168.0.300"}, EntryCheck::InvalidAddress}),
    [](const auto& info) {
        // The name is built from the boxes in use, and the index in front keeps it unique.
        const AddHostInput& in = info.param.input;
        return caseName(info.index, in.mode == Mode::Single
                                        ? in.hostName
                                        : in.firstAddress + "_to_" + in.lastAddress);
    });

TEST(AddHostInputTest, EditingARangeSplitsItAtItsFirstSeparator) {
    EXPECT_EQ(inputForEditing("10.0.0.1 - 10.0.0.9"),
              (AddHostInput{Mode::Range, "", "10.0.0.1", "10.0.0.9"}));
    EXPECT_EQ(inputForEditing("10.0.0.1 - 10.0.0.9 - 10.0.0.12"),
              (AddHostInput{Mode::Range, "", "10.0.0.1", "10.0.0.9 - 10.0.0.12"}));
    EXPECT_EQ(inputForEditing("fileserver"), (AddHostInput{Mode::Single, "fileserver", "", ""}));
}

TEST(AddHostInputTest, TheStoredTextIsTheRangeTheAddressOrTheNameAsTyped) {
    const AddHostInput range{Mode::Range, "web1", "10.0.0.1", "10.0.0.9"};
    EXPECT_EQ(entryTextOf(range, true, "10.0.0.7"), "10.0.0.1 - 10.0.0.9");
    const AddHostInput single{Mode::Single, "Web1", "", ""};
    EXPECT_EQ(entryTextOf(single, true, "10.0.0.7"), "10.0.0.7");
    EXPECT_EQ(entryTextOf(single, false, "10.0.0.7"), "Web1");
}

TEST(AddHostInputTest, ARangeStandsForItsAddressesWithTheGroupsAsTyped) {
    // The first three groups are copied as text, so "00" survives, while the last is counted as a
    // number: "08" to "10" gives 8, 9 and 10.
    EXPECT_EQ(rangeAddressesOf({Mode::Range, "", "10.00.0.08", "10.00.0.10"}),
              (std::vector<std::string>{"10.00.0.8", "10.00.0.9", "10.00.0.10"}));
    EXPECT_EQ(rangeAddressesOf({Mode::Range, "", "192.168.0.250", "192.168.0.255"}).size(), 6u);
    // A reversed range and one that crosses into another net both give an empty list, not a
    // partial one.
    EXPECT_TRUE(rangeAddressesOf({Mode::Range, "", "10.0.0.9", "10.0.0.1"}).empty());
    EXPECT_TRUE(rangeAddressesOf({Mode::Range, "", "10.0.0.1", "10.0.1.9"}).empty());
}

}  // namespace
}  // namespace velkaro
