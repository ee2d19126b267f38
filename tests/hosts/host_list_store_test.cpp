/*
 * Runs HostListStore against a registry kept in a temporary directory, and checks the result both
 * through the store's own readers and as raw registry values. Tests write whole lists or plant one
 * value by hand, then read back, so the stored layout is pinned as well as the round trip. An
 * empty HostN value ends the list: readers stop there, and whatever lies behind it may be left
 * over from a longer list. The fixture is built anew for each test, so no values carry over.
 */
#include <gtest/gtest.h>

#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "hosts/HostListStore.h"
#include "platform/registry/RegistryStore.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

class HostListStoreTest : public testing::Test {
protected:
    // The stored values of one key below the product root.
    RegistryValues valuesOf(std::string_view relative) {
        RegistryKey key(registry_);
        key.open(RegistryRoot::CurrentUser, registry::productKey(relative));
        return key.values();
    }

    // Sets one value and leaves the others of the key alone, which writeEntries cannot do; this is
    // how tests imitate hand edits and incomplete data.
    void writeRaw(std::string_view relative, std::string_view name, std::string_view text) {
        RegistryKey key(registry_);
        key.create(RegistryRoot::CurrentUser, registry::productKey(relative));
        key.writeString(name, text);
    }

    // Only the processor selection varies. Disk and network are fixed at 0, so entry("host-a", 2)
    // must read back as the selections {2, 0, 0}.
    static HostEntry entry(std::string text, std::uint32_t sel = kNoSelection) {
        HostEntry e;
        e.text = std::move(text);
        e.windows = "6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))";
        e.installed = 1000000000;
        e.bios = "09/15/01";
        e.cpu = "0\n1\nAll\n";
        e.disk = "All\n";
        e.network = "eth0\n";
        e.cpuSel = sel;
        e.diskSel = 0;
        e.networkSel = 0;
        return e;
    }

    // Declaration order matters: registry_ takes its path from dir_, and store_ is built on
    // registry_.
    test::TempDir dir_;
    RegistryStore registry_{dir_.path()};
    HostListStore store_{registry_};
};

TEST_F(HostListStoreTest, EmptyListIsOneEmptyValueAndNothingElse) {
    store_.writeEntries({});
    const RegistryValues list = valuesOf(registry::kHostsList);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.at("Host0").text, "");
    EXPECT_FALSE(RegistryKey(registry_).open(RegistryRoot::CurrentUser,
                                             registry::productKey(registry::kHostsMonitor)));
    EXPECT_TRUE(store_.readTexts().empty());
    EXPECT_TRUE(store_.readEntries().empty());
}

TEST_F(HostListStoreTest, EntriesComeBackAsWrittenInOneCommit) {
    const std::vector<HostEntry> entries = {entry("host-a", 2), entry("10.0.0.1 - 10.0.0.3")};
    // Taken before the write, so that the difference counts this one call: list, information and
    // selections must reach the file together.
    const auto before = registry_.fileReplaceCount();
    store_.writeEntries(entries);
    EXPECT_EQ(registry_.fileReplaceCount(), before + 1);
    EXPECT_EQ(store_.readEntries(), entries);
    EXPECT_EQ(store_.readTexts(), (std::vector<std::string>{"host-a", "10.0.0.1 - 10.0.0.3"}));
    EXPECT_EQ(store_.readSelections(0), (InstanceSelections{2, 0, 0}));
}

TEST_F(HostListStoreTest, ShrinkingLeavesOldValuesThatNoReaderSees) {
    store_.writeEntries({entry("a"), entry("b"), entry("c"), entry("d"), entry("e")});
    store_.writeEntries({entry("a"), entry("b")});
    const RegistryValues list = valuesOf(registry::kHostsList);
    // The shorter list wrote "a", "b" and an empty Host2 over the old "c". Host3 and Host4 were
    // not touched.
    EXPECT_EQ(list.at("Host2").text, "");
    EXPECT_EQ(list.at("Host3").text, "d");
    EXPECT_EQ(list.at("Host4").text, "e");
    EXPECT_EQ(valuesOf(registry::kHostsInformation).at("BIOS4").text, "09/15/01");
    EXPECT_EQ(store_.readTexts(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(store_.readEntries().size(), 2u);
}

TEST_F(HostListStoreTest, HandEditedGapEndsTheList) {
    store_.writeEntries({entry("a"), entry("b"), entry("c"), entry("d"), entry("e")});
    // "e" is still stored in Host4, but reading ends at the empty Host3.
    writeRaw(registry::kHostsList, "Host3", "");
    EXPECT_EQ(store_.readTexts(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(HostListStoreTest, MissingSelectionsRead255) {
    // Just the text is stored, so every selection has to come from the default.
    writeRaw(registry::kHostsList, "Host0", "host-a");
    const std::vector<HostEntry> entries = store_.readEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].cpuSel, kNoSelection);
    EXPECT_EQ(entries[0].diskSel, kNoSelection);
    EXPECT_EQ(entries[0].networkSel, kNoSelection);
    EXPECT_EQ(store_.readSelections(0), InstanceSelections{});
    // An index past the list and a negative one both give the defaults, like an entry without
    // stored selections.
    EXPECT_EQ(store_.readSelections(7), InstanceSelections{});
    EXPECT_EQ(store_.readSelections(-1), InstanceSelections{});
}

TEST_F(HostListStoreTest, AtMost500EntriesAreStoredAndRead) {
    std::vector<HostEntry> entries;
    for (int i = 0; i < 501; ++i) {
        entries.push_back(entry("h" + std::to_string(i)));
    }
    store_.writeEntries(entries);
    // With h0 to h499 stored, index 500 holds neither the surplus entry nor an empty end marker: a
    // full list ends by its length alone.
    EXPECT_EQ(valuesOf(registry::kHostsList).count("Host500"), 0u);
    EXPECT_EQ(store_.readTexts().size(), 500u);
}

TEST_F(HostListStoreTest, SettingsAndAddHostOptionsAreStoredBesideTheList) {
    // Nothing is stored yet, so both options default to 1.
    EXPECT_EQ(store_.readAddHostOptions().AlwaysStoreIp, 1u);
    EXPECT_EQ(store_.readAddHostOptions().VerifyConnection, 1u);
    store_.writeAddHostOptions({0, 1});
    store_.writeSettings(1, 7);
    const RegistryValues hosts = valuesOf(registry::kHosts);
    EXPECT_EQ(hosts.at("HostListActive").dword, 1u);
    EXPECT_EQ(hosts.at("HostListInterval").dword, 7u);
    EXPECT_EQ(store_.readAddHostOptions().AlwaysStoreIp, 0u);
    EXPECT_EQ(store_.readSettings().hostListActive, 1u);
    EXPECT_EQ(store_.readSettings().hostListInterval, 7u);
}

}  // namespace
}  // namespace velkaro
