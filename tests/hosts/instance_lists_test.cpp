/*
 * Checks how instance names from a host become the lists stored with an entry, and how those lists
 * become rows in a chooser. The stored form is one string with a line feed after each name, where
 * "_Total" has become "All". Choosers split that string and sort it, and a stored selection is a
 * position in the sorted order. That order must therefore equal the main window's, or a stored
 * number would pick another name.
 */
#include <gtest/gtest.h>

#include "hosts/CaseName.h"
#include "hosts/InstanceLists.h"
#include "monitor/BoxModel.h"
#include "monitor/InstanceSelections.h"

namespace velkaro {
namespace {

using test::caseName;
using Names = std::vector<std::string>;

// The same instances go through both functions, so each row shows where processors and disks are
// treated alike and where they differ.
struct ListCase {
    const char* what;
    Names instances;
    std::string processors;  // processorList
    std::string disks;       // diskList
};

class InstanceListTest : public testing::TestWithParam<ListCase> {};

TEST_P(InstanceListTest, TotalsBecomeAllAndOneInstanceIsAllAlone) {
    EXPECT_EQ(processorList(GetParam().instances), GetParam().processors);
    EXPECT_EQ(diskList(GetParam().instances), GetParam().disks);
}

// The two part ways when there is no total: processors get an "All" added, or stand as "All" alone
// for one or none, while disks are listed as found. With a total, a single instance is dropped in
// favour of "All" in both.
INSTANTIATE_TEST_SUITE_P(
    Lists, InstanceListTest,
    testing::Values(
        ListCase{"one and its total", {"0", "_Total"}, "All\n", "All\n"},
        ListCase{"two and their total", {"0", "1", "_Total"}, "0\n1\nAll\n", "0\n1\nAll\n"},
        ListCase{"one without a total", {"0"}, "All\n", "0\n"},
        ListCase{"two without a total", {"0", "1"}, "0\n1\nAll\n", "0\n1\n"},
        ListCase{
            "disks", {"0 vda", "1 vdb", "_Total"}, "0 vda\n1 vdb\nAll\n", "0 vda\n1 vdb\nAll\n"},
        ListCase{"the total first", {"_Total", "0", "1"}, "All\n0\n1\n", "All\n0\n1\n"},
        ListCase{"none", {}, "All\n", ""}),
    [](const auto& info) { return caseName(info.index, info.param.what); });

TEST(NetworkListTest, UnderscoresBecomeSlashesAndTheLoopbackIsLeftOut) {
    // The order of the host is kept, and no "All" is added for adapters.
    EXPECT_EQ(networkList({"eth0", "Intel[R] PRO_1000 MT", "lo (Loopback)", "br_lan"}),
              "eth0\nIntel[R] PRO/1000 MT\nbr/lan\n");
    EXPECT_EQ(networkList({"lo (Loopback)"}), "");
    EXPECT_EQ(networkList({}), "");
}

// The order of the main window's boxes, so that a stored position picks the same name.
TEST(InstanceChoicesTest, ChoosersListTheNamesInTheMainWindowsOrder) {
    EXPECT_EQ(instanceNames("eth10\nEth2\nwlan0\n"), (Names{"eth10", "Eth2", "wlan0"}));
    // Sorting ignores case and compares digits as numbers: Eth2 comes before eth10 because 2 is
    // less than 10, though character by character "1" would come first.
    EXPECT_EQ(instanceChoices("eth10\nEth2\nwlan0\n"), (Names{"Eth2", "eth10", "wlan0"}));
    EXPECT_EQ(instanceChoices("10\n2\nAll\n0\n1\n"), (Names{"0", "1", "2", "10", "All"}));
    EXPECT_EQ(instanceChoices("10 sdk\n2 sdc\nAll\n"), (Names{"2 sdc", "10 sdk", "All"}));
    EXPECT_TRUE(instanceChoices("").empty());
    // Fills a real box with the unsorted names, so the two orders are compared directly and cannot
    // drift apart unnoticed.
    BoxModel box;
    for (const std::string& name : instanceNames("10\n2\nAll\n0\n1\n")) box.add(name);
    EXPECT_EQ(box.contents().items, instanceChoices("10\n2\nAll\n0\n1\n"));
}

// The selection is a position in the choices or kNoSelection; a row of -1 means that nothing is
// selected.
struct RowCase {
    const char* what;
    Names choices;
    InstanceChooser chooser;
    std::uint32_t selection;
    int row;
};

class ChooserRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(ChooserRowTest, NoChoiceShowsAllOrTheFirstAdapter) {
    EXPECT_EQ(chooserRow(GetParam().choices, GetParam().chooser, GetParam().selection),
              GetParam().row);
}

// Without a selection, processors and disks look for "All", at row 2 of three, and a disk list
// lacking it gives -1. Networks take row 0. A stored 3 in a list of one is not moved to a valid
// row but gives -1.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChooserRowTest,
    testing::Values(
        RowCase{"processor none", {"0", "1", "All"}, InstanceChooser::Processor, kNoSelection, 2},
        RowCase{"one processor", {"All"}, InstanceChooser::Processor, kNoSelection, 0},
        RowCase{"disk none", {"0 vda", "1 vdb", "All"}, InstanceChooser::Disk, kNoSelection, 2},
        RowCase{"disk without All", {"0 vda"}, InstanceChooser::Disk, kNoSelection, -1},
        RowCase{"network none", {"eth0", "wlan0"}, InstanceChooser::Network, kNoSelection, 0},
        RowCase{"no adapters", {}, InstanceChooser::Network, kNoSelection, -1},
        RowCase{"stored", {"0", "1", "All"}, InstanceChooser::Processor, 1, 1},
        RowCase{"stored beyond the list", {"eth0"}, InstanceChooser::Network, 3, -1}),
    [](const auto& info) { return caseName(info.index, info.param.what); });

TEST(ChooserEnabledTest, AListIsOfferedWhenItHoldsMoreThanALineFeed) {
    EXPECT_TRUE(chooserEnabled("All\n"));
    // A lone line feed is a list with one empty name, which leaves nothing to choose.
    EXPECT_FALSE(chooserEnabled("\n"));
    EXPECT_FALSE(chooserEnabled(""));
}

}  // namespace
}  // namespace velkaro
