/*
 * Checks the editable copy of the host list: moving, adding, replacing and removing entries, and
 * storing the copy together with its switches. It also checks the texts shown about an entry's
 * system. The helpers build small lists whose order can be read as one string. The storing test
 * loads settings first, takes a copy from them, changes it, stores it and reads everything back
 * through a second store.
 */
#include <gtest/gtest.h>

#include "base/AppSettings.h"
#include "hosts/CaseName.h"
#include "hosts/EntryInformation.h"
#include "hosts/HostListCopy.h"
#include "hosts/HostListStore.h"
#include "platform/registry/RegistryStore.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using test::caseName;

HostEntry entry(std::string text) {
    HostEntry e;
    e.text = std::move(text);
    return e;
}

// Each entry's cpu text is derived from its name, so a test can tell whether data and name stayed
// together after a move.
HostListCopy listOf(std::initializer_list<const char*> texts) {
    HostListCopy copy;
    for (const char* t : texts) {
        HostEntry e = entry(t);
        e.cpu = e.text + "\n";
        e.cpuSel = 0;
        copy.entries.push_back(e);
    }
    return copy;
}

// Joins the names into one string, so a whole order can be compared at once, such as "bacde".
std::string order(const HostListCopy& copy) {
    std::string out;
    for (const HostEntry& e : copy.entries) {
        out += e.text;
    }
    return out;
}

struct MoveCase {
    int from;
    int onto;
    const char* order;  // of the entries a b c d e afterwards
    int at;             // the moved entry's new place, -1 when nothing moved
};

class MoveEntryTest : public testing::TestWithParam<MoveCase> {};

TEST_P(MoveEntryTest, AnEntryDroppedOnAnotherGoesJustBeforeIt) {
    HostListCopy copy = listOf({"a", "b", "c", "d", "e"});
    const auto at = copy.moveEntry(GetParam().from, GetParam().onto);
    EXPECT_EQ(order(copy), GetParam().order);
    // An empty result means that nothing moved; it becomes -1 to fit the table.
    EXPECT_EQ(at ? static_cast<int>(*at) : -1, GetParam().at);
    for (const HostEntry& e : copy.entries) {
        EXPECT_EQ(e.cpu, e.text + "\n") << "an entry's data moves with its text";
    }
}

// Taking an entry out shifts those behind it. Moving 0 onto 2 removes a, which puts c at 1, so a
// lands at 1 and the order is "bacde". Dropping 2 onto 3 would put c back where it was, so it
// counts as no move, like a drop on itself or an index outside the list.
INSTANTIATE_TEST_SUITE_P(Moves, MoveEntryTest,
                         testing::Values(MoveCase{2, 0, "cabde", 0},  // third onto the first
                                         MoveCase{0, 2, "bacde", 1},  // first onto the third
                                         MoveCase{0, 4, "bcdae", 3}, MoveCase{4, 0, "eabcd", 0},
                                         MoveCase{3, 1, "adbce", 1},
                                         MoveCase{2, 2, "abcde", -1},   // onto itself
                                         MoveCase{2, 3, "abcde", -1},   // onto the one below
                                         MoveCase{2, -1, "abcde", -1},  // outside the items
                                         MoveCase{2, 5, "abcde", -1}, MoveCase{-1, 2, "abcde", -1}),
                         [](const auto& info) {
                             return caseName(info.index, std::to_string(info.param.from) + "_" +
                                                             std::to_string(info.param.onto));
                         });

TEST(HostListCopyTest, AddedAndEditedEntriesHaveNoChoicesAndTheListHoldsFiveHundred) {
    HostListCopy copy;
    // Carries choices on purpose, to show that append clears them in the copy's entry.
    HostEntry found = entry("web1");
    found.cpuSel = 1;
    found.diskSel = 0;
    found.networkSel = 2;
    for (std::size_t i = 0; i < HostListStore::kMaxEntries; ++i) {
        ASSERT_TRUE(copy.append(found));
    }
    EXPECT_TRUE(copy.full());
    // A full list refuses the entry and keeps its size.
    EXPECT_FALSE(copy.append(found));
    EXPECT_EQ(copy.entries.size(), HostListStore::kMaxEntries);
    EXPECT_EQ(copy.entries[0].cpuSel, kNoSelection);
    EXPECT_EQ(copy.entries[0].networkSel, kNoSelection);

    // Choices are made on an entry already in the list. The replacement below brings a choice of
    // its own, and that is dropped as well.
    copy.choose(3, InstanceChooser::Disk, 1);
    EXPECT_EQ(copy.entries[3].diskSel, 1u);
    HostEntry edited = entry("web2");
    edited.diskSel = 1;
    copy.replace(3, edited);
    EXPECT_EQ(copy.entries[3].text, "web2");
    EXPECT_EQ(copy.entries[3].diskSel, kNoSelection);
    copy.remove(0);
    // Removing the first entry moves the later ones up, so the one at 3 is now at 2. Indexes taken
    // before a removal are no longer valid.
    EXPECT_EQ(copy.entries[2].text, "web2");
}

class StoreHostListTest : public testing::Test {
protected:
    test::TempDir dir_;
    RegistryStore store_{dir_.path()};
    AppSettings settings_;
};

TEST_F(StoreHostListTest, TheSwitchTheIntervalAndTheEntriesAreOneCommit) {
    settings_.load(store_);
    HostListCopy copy = HostListCopy::load(settings_, store_);
    EXPECT_TRUE(copy.entries.empty());
    copy.hostListActive = 1;
    copy.hostListInterval = 12;
    copy.fleetActive = 1;
    HostEntry range = entry("10.0.0.1 - 10.0.0.3");
    range.cpu = "All\n";
    copy.append(range);
    copy.append(entry("web1"));
    // Taken after all changes to the copy, so the difference counts what storing does. Exactly one
    // replacement means that no reader can find new switches beside old entries.
    const std::uint64_t before = store_.fileReplaceCount();
    ASSERT_TRUE(storeHostList(copy, settings_, store_));
    EXPECT_EQ(store_.fileReplaceCount(), before + 1);
    // The settings in memory must follow the store in the same call, without being loaded again.
    EXPECT_EQ(settings_.hosts.hostListActive.load(), 1u) << "the round-robin sees it at once";
    EXPECT_EQ(settings_.hosts.hostListInterval.load(), 12u);
    EXPECT_EQ(settings_.hosts.fleetActive.load(), 1u);

    // A second store on the same directory and new settings, so the comparison sees what was
    // written and not what is still in memory.
    RegistryStore reader(dir_.path());
    AppSettings fresh;
    fresh.load(reader);
    const HostListCopy stored = HostListCopy::load(fresh, reader);
    EXPECT_EQ(stored.hostListActive, 1u);
    EXPECT_EQ(stored.hostListInterval, 12u);
    EXPECT_EQ(stored.fleetActive, 1u);
    // Compares whole entries, so the range's cpu text with its line break has to survive as well.
    EXPECT_EQ(stored.entries, copy.entries);
}

TEST(EntryInformationTest, EachKnownTextIsShownAndTheOthersStayEmpty) {
    HostEntry all = entry("w");
    all.windows = "5.1.2600 (Uniprocessor Free)";
    all.installed = 1000555200;  // 2001-09-15 12:00 UTC: that day in most zones
    all.bios = "09/15/01";
    const EntryInformationTexts texts = entryInformation(all);
    EXPECT_EQ(texts.windows, "5.1.2600 (Uniprocessor Free)");
    // Searching backwards from position 0 can only match at the start, so this tests the beginning
    // of the text and leaves open what follows the bracket.
    EXPECT_EQ(texts.installed.rfind("Sat, Sep 15, 2001 (", 0), 0u) << texts.installed;
    EXPECT_EQ(texts.bios, "Sat, Sep 15, 2001");
    EXPECT_TRUE(texts.anyKnown());

    // The BIOS date has a two-digit year, and the century has to be worked out: "01" above gives
    // 2001, while "99" gives 1999.
    HostEntry y2k = entry("w");
    y2k.bios = "12/31/99";
    EXPECT_EQ(entryInformation(y2k).bios, "Fri, Dec 31, 1999");

    // What a PCP host tells: a version, no dates.
    HostEntry pcp = entry("w");
    pcp.windows = "6.1.0-18-amd64 (x)";
    const EntryInformationTexts pcpTexts = entryInformation(pcp);
    EXPECT_EQ(pcpTexts.windows, "6.1.0-18-amd64 (x)");
    EXPECT_EQ(pcpTexts.installed, "");
    EXPECT_EQ(pcpTexts.bios, "");
    // One known text is enough; the missing dates stay empty and are not shown as some default
    // day.
    EXPECT_TRUE(pcpTexts.anyKnown());

    // An entry with nothing but its name has no information to show.
    EXPECT_FALSE(entryInformation(entry("unverified")).anyKnown());
}

}  // namespace
}  // namespace velkaro
