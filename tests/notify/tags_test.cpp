/*
 * Checks that the tags in a notice text are replaced by values of the fired rule and of the
 * monitored host. The fixture fills both sources with known values, a table runs one case per tag,
 * and further tests cover several tags in one text, unknown tags and a value that itself holds a
 * tag. Each test gets a fixture of its own, so it may change the notice before substituting.
 */
#include "notify/Tags.h"

#include <gtest/gtest.h>

#include "hosts/CaseName.h"

namespace velkaro {
namespace {

using test::caseName;

class TagsTest : public testing::Test {
protected:
    TagsTest() {
        values_.hostName = "db-01";
        values_.address = "10.0.0.7";
        // 90061 seconds are 86400 + 3600 + 60 + 1, so each of the four uptime tags yields 1.
        values_.uptime = UptimeParts::fromSeconds(90061);
        values_.bootDate = "Thursday, March 21, 2002";
        values_.bootTime = "18:41:26";
        values_.queryInterval = 3;
        values_.hostListInterval = 5;
        ResourceSample& s = values_.current;
        // Differs from the fired value 95 below, so a mix-up of #CPULOAD# and #RESCUR# would show.
        s.cpuLoad = 91;
        s.processes = 120;
        s.threads = 640;
        s.memUsed = 2048;
        s.memPages = 12;
        s.memPagefile = 7;
        // The busy figures feed #DISKREAD# and #DISKWRITE#, while #DISKTOTAL# is the sum of the
        // two rates, 3 + 4 = 7, and not 4 + 9 = 13. The network total is 100 + 23 = 123.
        s.diskReadBusy = 4;
        s.diskWriteBusy = 9;
        s.diskReadRate = 3;
        s.diskWriteRate = 4;
        s.netReceive = 100;
        s.netSend = 23;

        // Two conditions are on and two are off, so the table sees both Yes and No.
        notice_.ConditionCpu = 1;
        notice_.ConditionDisk = 0;
        notice_.ConditionMemory = 1;
        notice_.ConditionNetwork = 0;
        notice_.ActionVisual = 1;
        notice_.ActionAudio = 0;
        notice_.ActionEmail = 1;
        notice_.EmailAddress = "ops@example.org";
        notice_.firedName = "CPU Load (%)";
        notice_.firedValue = 95;
        notice_.firedTrigger = 80;
    }

    std::string sub(std::string_view text) const { return substituteTags(text, notice_, values_); }

    TagValues values_;
    RuleEntry notice_;
};

struct TagCase {
    const char* tag;
    const char* value;
};

class EveryTagTest : public TagsTest, public testing::WithParamInterface<TagCase> {};

TEST_P(EveryTagTest, IsReplacedByItsValue) {
    // The angle brackets show that the whole tag goes, both # signs included, and that the text
    // around it stays.
    EXPECT_EQ(sub(std::string("<") + GetParam().tag + ">"),
              std::string("<") + GetParam().value + ">");
}

// Case names are made from the index and the tag, because googletest wants them unique and without
// characters such as #.
INSTANTIATE_TEST_SUITE_P(
    Table, EveryTagTest,
    testing::Values(
        TagCase{"#HOSTNAME#", "db-01"}, TagCase{"#IP#", "10.0.0.7"}, TagCase{"#UPDAYS#", "1"},
        TagCase{"#UPHOURS#", "1"}, TagCase{"#UPMINUTES#", "1"}, TagCase{"#UPSECONDS#", "1"},
        TagCase{"#BOOTDATE#", "Thursday, March 21, 2002"}, TagCase{"#BOOTTIME#", "18:41:26"},
        TagCase{"#QUERYVAL#", "3"}, TagCase{"#HOSTLISTVAL#", "5"}, TagCase{"#MEMORY#", "Yes"},
        TagCase{"#DISK#", "No"}, TagCase{"#CPU#", "Yes"}, TagCase{"#NETWORK#", "No"},
        TagCase{"#VISUAL#", "Yes"}, TagCase{"#AUDIO#", "No"}, TagCase{"#EMAIL#", "ops@example.org"},
        TagCase{"#RESNAME#", "CPU Load (%)"}, TagCase{"#RESTRIG#", "80"}, TagCase{"#RESCUR#", "95"},
        TagCase{"#MEMUSED#", "2048"}, TagCase{"#MEMPAGES#", "12"}, TagCase{"#MEMPAGEFILE#", "7"},
        TagCase{"#CPULOAD#", "91"}, TagCase{"#CPUPROCESS#", "120"}, TagCase{"#CPUTHREAD#", "640"},
        TagCase{"#DISKREAD#", "4"}, TagCase{"#DISKWRITE#", "9"}, TagCase{"#DISKTOTAL#", "7"},
        TagCase{"#NETRECEIVE#", "100"}, TagCase{"#NETSEND#", "23"}, TagCase{"#NETTOTAL#", "123"}),
    [](const auto& info) { return caseName(info.index, info.param.tag); });

TEST_F(TagsTest, BodyOfWordsBecomesTheValuesInOrder) {
    EXPECT_EQ(sub("Host #HOSTNAME# #IP# #RESNAME# #RESCUR# #RESTRIG#"),
              "Host db-01 10.0.0.7 CPU Load (%) 95 80");
}

TEST_F(TagsTest, RepeatedTagIsReplacedEverywhereAndUnknownTagsStay) {
    EXPECT_EQ(sub("#IP#/#IP#"), "10.0.0.7/10.0.0.7");
    // Matching is exact: an unknown word, lower case or a missing closing # leaves the text as it
    // is.
    EXPECT_EQ(sub("#FOO# #ip# #IP"), "#FOO# #ip# #IP");
}

// The address is still set here; the action alone decides between it and No.
TEST_F(TagsTest, EmailIsNoWithoutTheAction) {
    notice_.ActionEmail = 0;
    EXPECT_EQ(sub("#EMAIL#"), "No");
}

// Inserted text is not searched again. If it were, each pass would find the tag that the address
// brought with it, and the replacing would not end.
TEST_F(TagsTest, AnAddressHoldingTheTagIsInsertedOnce) {
    notice_.EmailAddress = "x#EMAIL#y@example.org";
    EXPECT_EQ(sub("to #EMAIL# and #EMAIL#"), "to x#EMAIL#y@example.org and x#EMAIL#y@example.org");
}

}  // namespace
}  // namespace velkaro
