// The instance boxes keep their items in the instance order, whatever order a host
// reports them in, so a stored position picks the same instance every time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/BoxModel.h"

namespace velkaro {
namespace {

TEST(BoxModel, ProcessorsAreListedByNumberWithAllAfterThem) {
    // The order /proc/stat and PCP give: "cpu10" after "cpu1" in text order.
    const std::vector<std::string> reported = {"0", "1", "10", "11", "12", "13", "14", "2",
                                               "3", "4", "5",  "6",  "7",  "8",  "9",  "All"};
    BoxModel box;
    for (const std::string& name : reported) {
        box.add(name);
    }
    EXPECT_EQ(box.contents().items,
              (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                                        "11", "12", "13", "14", "All"}));
}

TEST(BoxModel, AStoredPositionSelectsTheSameInstanceWhateverTheReportedOrder) {
    const std::vector<std::vector<std::string>> reports = {
        {"eth10", "eth2", "All", "lo (Loopback)"},
        {"lo (Loopback)", "All", "eth2", "eth10"},
        {"All", "eth10", "lo (Loopback)", "eth2"},
    };
    for (const auto& report : reports) {
        BoxModel box;
        for (const std::string& name : report) {
            box.add(name);
        }
        box.select(2);  // the position a host-list entry stored
        EXPECT_EQ(box.selectedText(), "eth10");
    }
}

TEST(BoxModel, TheSelectionFollowsItsItemWhenOthersAreAddedBeforeIt) {
    BoxModel box;
    box.add("10");
    box.add("All");
    box.select(box.findPrefix("10"));
    box.add("9");  // sorts before "10"
    box.add("2");
    EXPECT_EQ(box.selectedText(), "10");
    EXPECT_EQ(box.contents().selected, 2);
}

}  // namespace
}  // namespace velkaro
