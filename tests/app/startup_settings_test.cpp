/*
 * Checks what is done with stored settings at program start: the version mark in the registry
 * store and the decision whether an update check is due. The store tests work on a temporary
 * folder, call the function and then read the result back through a separate key or a newly loaded
 * AppSettings, so they see what was stored and not just what is in memory. The due check is plain
 * arithmetic on two times and needs no store.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/StartupSettings.h"
#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;

std::string storedVersion(RegistryStore& store) {
    RegistryKey key(store);
    key.open(kUser, registry::productKey(registry::kInfo));
    // "(none)" cannot be mistaken for a version, so a missing value shows up in the failed
    // comparison.
    std::string v;
    key.readString("Version", v, "(none)");
    return v;
}

TEST(MarkVersion, WritesTheVersionOnlyWhenItDiffers) {
    test::TempDir dir;
    RegistryStore store(dir.path());
    {
        RegistryKey key(store);
        key.create(kUser, registry::productKey(registry::kInfo));
        key.writeString("Version", "2.0");
    }
    markVersion(store);
    EXPECT_EQ(storedVersion(store), "2.1");
    // The counter shows whether the file was rewritten. Reading back "2.1" could not tell a second
    // write from none.
    std::uint64_t replaces = store.fileReplaceCount();
    markVersion(store);
    EXPECT_EQ(store.fileReplaceCount(), replaces);
}

TEST(MarkVersion, FirstStartStoresTheVersion) {
    test::TempDir dir;
    RegistryStore store(dir.path());
    markVersion(store);
    EXPECT_EQ(storedVersion(store), "2.1");
}

TEST(UpdateCheck, DueAfterExactlySevenDays) {
    // Seven days are 7 * 24 * 3600 = 604800 seconds, and the limit itself already counts as due.
    const std::uint32_t last = 1'700'000'000;
    EXPECT_FALSE(updateCheckDue(last, last + 604800 - 3600));  // six days and 23 hours
    EXPECT_TRUE(updateCheckDue(last, last + 604800));
    // In unsigned arithmetic the difference of -10 would wrap to 4294967286 and look long overdue,
    // so this case needs its own check.
    EXPECT_FALSE(updateCheckDue(last, last - 10));  // a LastUpdate in the future
    EXPECT_TRUE(updateCheckDue(0, 1'700'000'000));  // never checked
}

TEST(UpdateCheck, LastUpdateIsWrittenAndKeptInMemory) {
    test::TempDir dir;
    RegistryStore store(dir.path());
    AppSettings settings;
    ASSERT_TRUE(writeLastUpdate(store, settings, 1'700'000'123));
    EXPECT_EQ(settings.lastUpdate, 1'700'000'123U);
    AppSettings reloaded;
    reloaded.load(store);
    EXPECT_EQ(reloaded.lastUpdate, 1'700'000'123U);

    // A plain file in place of the store's folder makes the write fail, and the caller must be
    // told.
    test::writeFile(dir / "file", "");
    RegistryStore broken(dir / "file");
    EXPECT_FALSE(writeLastUpdate(broken, settings, 5));
}

}  // namespace
}  // namespace velkaro
