/*
 * Walks the settings table and checks that each row has a field and a stored name of its own,
 * survives saving and loading, and falls back to its default when the stored number is out of
 * range. Because the tests loop over the table, a new row is covered without a new test. Saving
 * collects changes in SettingWrites and commits them together; loading goes into a separate
 * AppSettings, so its values must have come from the file.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "base/AppSettings.h"
#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "base/SettingsTable.h"
#include "platform/text/NoCase.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

constexpr std::uint32_t kMaxWord = std::numeric_limits<std::uint32_t>::max();

// The entry's kind decides which accessor applies, so it is checked first; the result serves as
// the field's identity and is not read through.
const void* fieldAddress(AppSettings& settings, const SettingEntry& e) {
    return e.kind == SettingKind::Word ? static_cast<const void*>(&e.word.writable(settings))
                                       : static_cast<const void*>(&e.text.writable(settings));
}

// A row copied from its neighbour and not fully edited reaches its neighbour's field or
// repeats its name; loading would then fill one field twice and leave another alone.
TEST(SettingsTable, EveryEntryReachesItsOwnFieldUnderItsOwnName) {
    AppSettings settings;
    std::set<const void*> fields;
    std::set<std::string, CaseInsensitiveLess> names;
    for (const SettingEntry& e : settingTable()) {
        EXPECT_TRUE(fields.insert(fieldAddress(settings, e)).second) << e.name;
        // The key is part of the text because the same value name may stand under two different
        // keys. The set ignores case, as registry names do.
        std::string where = std::string(e.key) + "\\" + std::string(e.name);
        EXPECT_TRUE(names.insert(where).second) << where;
    }
}

// A value unlike the default, inside the range, so that a round trip shows it arrived.
std::uint32_t otherWord(const SettingEntry& e, std::size_t row) {
    // Unbounded words get a number that differs per row, 1000 for row 0 and 1001 for row 1, so two
    // rows that swapped their values would be noticed.
    if (e.range.high == kMaxWord) {
        return 1000 + static_cast<std::uint32_t>(row);
    }
    // A range of 1 to 60 with default 60 gives 1; with default 10 it gives 60. Either way the
    // value is allowed and differs from the default.
    return e.wordDefault == e.range.high ? e.range.low : e.range.high;
}

TEST(SettingsTable, SavedValuesComeBackThroughLoadingInOneReplace) {
    test::TempDir dir;
    RegistryStore store{dir.path()};
    AppSettings page;
    SettingWrites writes;
    std::size_t row = 0;
    for (const SettingEntry& e : settingTable()) {
        if (e.kind == SettingKind::Word) {
            writes.word(e.id, otherWord(e, row));
        } else {
            writes.text(e.id, "text of " + std::string(e.name));
        }
        ++row;
    }
    ASSERT_TRUE(page.save(store, writes));
    EXPECT_EQ(store.fileReplaceCount(), 1U);  // twelve keys, one commit

    AppSettings loaded;
    loaded.load(store);
    // The row number starts again and must advance for texts as well as words, so that otherWord
    // yields the same values as when they were written.
    row = 0;
    for (const SettingEntry& e : settingTable()) {
        if (e.kind == SettingKind::Word) {
            EXPECT_EQ(loaded.word(e.id).load(), otherWord(e, row)) << e.name;
            EXPECT_EQ(page.word(e.id).load(), otherWord(e, row)) << "in memory: " << e.name;
        } else {
            EXPECT_EQ(loaded.text(e.id).get(), "text of " + std::string(e.name));
        }
        ++row;
    }
}

TEST(SettingsTable, AFileThatCannotBeWrittenStillChangesTheFields) {
    test::TempDir dir;
    // The store is given a regular file where it needs a directory, so its commit fails.
    test::writeFile(dir / "file", "");
    RegistryStore broken(dir / "file");
    AppSettings settings;
    EXPECT_FALSE(settings.save(broken, SettingWrites()
                                           .word(SettingId::QueryInterval, 9)
                                           .text(SettingId::FromName, "Night shift")));
    EXPECT_EQ(settings.statistics.queryInterval, 9U);
    EXPECT_EQ(settings.email.fromName.get(), "Night shift");
}

// Each bounded word, stored just outside and at its limits, loaded as a start would.
TEST(SettingsTable, AStoredWordOutsideItsRangeBehavesAsItsDefault) {
    for (const SettingEntry& e : settingTable()) {
        // A word that may take the full 32-bit range has no value outside it to try.
        if (e.kind != SettingKind::Word || (e.range.low == 0 && e.range.high == kMaxWord)) {
            continue;
        }
        std::vector<std::pair<std::uint32_t, std::uint32_t>> storedAndEffective = {
            {e.range.low, e.range.low}, {e.range.high, e.range.high}};
        // Without this check a low limit of 0 would wrap to the largest word; the check on the
        // high limit likewise keeps high + 1 from wrapping to 0.
        if (e.range.low > 0) {
            storedAndEffective.emplace_back(e.range.low - 1, e.wordDefault);
        }
        if (e.range.high < kMaxWord) {
            storedAndEffective.emplace_back(e.range.high + 1, e.wordDefault);
            storedAndEffective.emplace_back(kMaxWord, e.wordDefault);
        }
        for (auto [stored, effective] : storedAndEffective) {
            test::TempDir dir;
            RegistryStore store{dir.path()};
            {
                // The inner scope destroys the key, which commits the value before load reads the
                // store.
                RegistryKey key(store);
                key.create(RegistryRoot::CurrentUser, registry::productKey(e.key));
                key.writeDword(e.name, stored);
            }
            AppSettings settings;
            settings.load(store);
            // Loading keeps the stored number and effectiveWord replaces it on use. With a range
            // of 5 to 60 and default 10, a stored 61 loads as 61 and takes effect as 10, not as
            // the nearer limit 60.
            EXPECT_EQ(settings.word(e.id).load(), stored) << e.name << ": loaded as stored";
            EXPECT_EQ(settings.effectiveWord(e.id), effective) << e.name << " stored " << stored;
        }
    }
}

}  // namespace
}  // namespace velkaro
