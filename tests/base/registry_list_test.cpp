/*
 * Checks lists kept as numbered values under one key, which are read from index 0 until an empty
 * item or the limit of 500. The helpers each use a key of their own whose destruction commits, so
 * a write is finished before the next read starts. Values beyond the end stay stored, and the
 * empty end marker is what hides them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "base/RegistryList.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;
const std::string kListKey = registry::productKey(registry::kHostsList);

class RegistryListTest : public ::testing::Test {
protected:
    std::vector<std::string> read() {
        RegistryKey key(store);
        key.create(kUser, kListKey);
        return registry::readList(key, "Host%d");
    }
    void write(const std::vector<std::string>& items) {
        RegistryKey key(store);
        key.create(kUser, kListKey);
        EXPECT_EQ(registry::writeList(key, "Host%d", items), 1);
    }

    test::TempDir dir;
    RegistryStore store{dir.path()};
};

TEST_F(RegistryListTest, NamesCarryTheIndex) {
    // The index replaces %d where it stands; a pattern without %d gets the index at its end.
    EXPECT_EQ(registry::listValueName("Host%d", 0), "Host0");
    EXPECT_EQ(registry::listValueName("Rule", 12), "Rule12");
    EXPECT_EQ(registry::listValueName("x%dy", 3), "x3y");
}

TEST_F(RegistryListTest, AShorterListHidesWhatALongerOneLeftBehind) {
    write({"alpha", "beta", "gamma"});
    // Host0 becomes "one" and Host1 the empty marker, so Host2 keeps "gamma".
    write({"one"});
    EXPECT_EQ(read(), std::vector<std::string>{"one"});
    RegistryKey key(store);
    key.open(kUser, kListKey);
    std::string left;
    key.readString("Host2", left, "");
    EXPECT_EQ(left, "gamma");  // never deleted, never read
}

TEST_F(RegistryListTest, ReadersStopAfterFiveHundred) {
    std::vector<std::string> many;
    for (int i = 0; i < 501; ++i) {
        many.push_back("host" + std::to_string(i));
    }
    write(many);
    std::vector<std::string> got = read();
    ASSERT_EQ(got.size(), 500U);
    EXPECT_EQ(got.back(), "host499");
    RegistryKey key(store);
    key.open(kUser, kListKey);
    EXPECT_FALSE(key.values().contains("Host500"));  // neither item 501 nor an end marker
}

TEST_F(RegistryListTest, AnEmptyItemEndsTheList) {
    write({"a", "", "c"});
    EXPECT_EQ(read(), std::vector<std::string>{"a"});
    // An empty list still has to write its marker at Host0, or "a" would come back.
    write({});
    EXPECT_TRUE(read().empty());
}

}  // namespace
}  // namespace velkaro
