/*
 * Checks how AppSettings is filled from the registry store and how its values are then used. The
 * fixture writes single values into a temporary store, load copies them into the fields, and what
 * is missing takes its default. Loading may create empty keys but does not write defaults into
 * them. Values out of range stay in their fields as stored; the effective functions replace them
 * on reading. The last test covers SharedText, whose text one thread may replace while another
 * reads it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/AppSettings.h"
#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;

// Each test has a store of its own, empty at the start. Values must be written before load is
// called; a second AppSettings loaded from the same store shows what a later start would see.
class AppSettingsTest : public ::testing::Test {
protected:
    void writeDword(std::string_view path, std::string_view name, std::uint32_t value) {
        RegistryKey key(store);
        key.create(kUser, path);
        key.writeDword(name, value);
    }
    void writeString(std::string_view path, std::string_view name, std::string_view value) {
        RegistryKey key(store);
        key.create(kUser, path);
        key.writeString(name, value);
    }
    std::uint32_t storedDword(std::string_view path, std::string_view name) {
        RegistryKey key(store);
        key.open(kUser, path);
        // 0xdead is a mark for "not stored", since 0 is a value that settings really have.
        std::uint32_t v = 0xdead;
        key.readDword(name, v, 0xdead);
        return v;
    }

    test::TempDir dir;
    RegistryStore store{dir.path()};
    AppSettings settings;
};

// The keys that load creates when they are missing, named relative to the product's key.
const std::vector<std::string_view> kLoadedKeys = {
    registry::kGeneral, registry::kStatistics, registry::kTriggers, registry::kLogFile,
    registry::kReport,  registry::kWww,        registry::kEmail,    registry::kVisual,
    registry::kAudio,   registry::kSettings,   registry::kHosts,    registry::kRules,
};

TEST_F(AppSettingsTest, FirstStartTakesDefaultsAndCreatesTheKeysEmpty) {
    settings.load(store);

    EXPECT_EQ(settings.general.balloonTipsActive, 1U);
    EXPECT_EQ(settings.general.multInstanceActive, 0U);
    EXPECT_EQ(settings.general.checkUpdates, 1U);
    EXPECT_EQ(settings.statistics.queryInterval, 1U);
    EXPECT_EQ(settings.logFile.logDetails, 15U);
    EXPECT_EQ(settings.logFile.logFilename.get(), "");
    EXPECT_EQ(settings.report.reportAverage, 1U);
    EXPECT_EQ(settings.www.interval, 5U);
    EXPECT_EQ(settings.www.scriptUrl.get(), "www.example.com/cgi-bin/script.pl");
    EXPECT_EQ(settings.email.smtpHost.get(), "smtp.example.com");
    EXPECT_EQ(settings.email.smtpPort, 25U);
    EXPECT_EQ(settings.email.fromName.get(), "Velkaro");
    EXPECT_EQ(settings.email.fromEmail.get(), "admin@example.com");
    EXPECT_EQ(settings.email.emailSubject.get(), "Empty subject");
    EXPECT_EQ(settings.email.emailBody.get(), "Empty body");
    EXPECT_EQ(settings.visual.duration, 60U);
    EXPECT_EQ(settings.visual.balloon, 1U);
    EXPECT_EQ(settings.audio.ip, 1U);
    EXPECT_EQ(settings.hosts.hostListInterval, 5U);
    EXPECT_EQ(settings.rules.rulesActive, 0U);
    // A trigger without a stored value is 0.
    for (const auto& t : settings.triggers) {
        EXPECT_EQ(t.load(), 0U);
    }

    // The snapshot is taken after load, so it shows what load itself has put into the store.
    RegistryKeys keys = store.snapshot();
    for (std::string_view relative : kLoadedKeys) {
        KeyName name{kUser, registry::productKey(relative)};
        ASSERT_TRUE(keys.contains(name)) << relative;
        // The keys exist without values: the defaults live in memory only, so a stored value can
        // be told from a default later on.
        EXPECT_TRUE(keys.at(name).empty()) << relative;
    }
    // These two keys lie outside the product's own. Finding them missing is fine, but load must
    // not create them.
    EXPECT_FALSE(keys.contains(KeyName{kUser, std::string(registry::kRunKey)}));
    EXPECT_FALSE(keys.contains(KeyName{kUser, std::string(registry::kAccountManager)}));
    EXPECT_EQ(store.fileReplaceCount(), 1U);  // the twelve keys in one replace

    AppSettings again;
    again.load(store);
    EXPECT_EQ(store.fileReplaceCount(), 1U);  // nothing to create the second time
}

TEST_F(AppSettingsTest, MailAccountGivesTheSmtpDefaultsAndAStoredHostWins) {
    // This value names the account's subkey, so load goes from "00000007" to that key under
    // kAccounts and takes server and port from there.
    writeString(registry::kAccountManager, "Default Mail Account", "00000007");
    std::string account = std::string(registry::kAccounts) + "\\00000007";
    writeString(account, "SMTP Server", "mail.corp.test");
    writeDword(account, "SMTP Port", 587);
    settings.load(store);
    EXPECT_EQ(settings.email.smtpHost.get(), "mail.corp.test");
    EXPECT_EQ(settings.email.smtpPort, 587U);

    // Only the host gets a value of the program's own. The port still comes from the account, so
    // the two settings fall back separately.
    writeString(registry::productKey(registry::kEmail), "SmtpHost", "stored.example.org");
    AppSettings second;
    second.load(store);
    EXPECT_EQ(second.email.smtpHost.get(), "stored.example.org");
    EXPECT_EQ(second.email.smtpPort, 587U);
    // The account's host is kept beside the one in use, even when a stored host has replaced it.
    EXPECT_EQ(second.defaultSmtpHost.get(), "mail.corp.test");
}

TEST_F(AppSettingsTest, MissingDefaultAccountStillLeadsToAccountOne) {
    // No "Default Mail Account" value is written, so the account key 00000001 is used. It has no
    // port, which leaves the general default of 25.
    writeString(std::string(registry::kAccounts) + "\\00000001", "SMTP Server", "first.test");
    settings.load(store);
    EXPECT_EQ(settings.email.smtpHost.get(), "first.test");
    EXPECT_EQ(settings.email.smtpPort, 25U);
}

TEST_F(AppSettingsTest, StoredValuesAreLoadedIntoTheirFields) {
    writeDword(registry::productKey(registry::kStatistics), "QueryInterval", 7);
    writeDword(registry::productKey(registry::kTriggers), "CpuLoadTrig", 90);
    writeDword(registry::productKey(registry::kTriggers), "NetworkTotalTrig", 512);
    writeDword(registry::productKey(registry::kAudio), "Ip", 3);  // as the Audio page writes it
    writeDword(registry::productKey(registry::kSettings), "LastUpdate", 1'700'000'000);
    writeString(registry::productKey(registry::kLogFile), "LogFilename", "/var/log/velkaro.log");
    writeDword(registry::productKey(registry::kHosts), "AlwaysStoreIp", 0);
    settings.load(store);
    EXPECT_EQ(settings.statistics.queryInterval, 7U);
    // Triggers are stored under a name but read by kind: CpuLoadTrig is found as
    // ResourceKind::CpuLoad.
    EXPECT_EQ(settings.triggerValue(ResourceKind::CpuLoad), 90U);
    EXPECT_EQ(settings.triggerValue(ResourceKind::NetworkTotal), 512U);
    // MemUsed was never written, so a value that slipped into a neighbouring trigger would show
    // here.
    EXPECT_EQ(settings.triggerValue(ResourceKind::MemUsed), 0U);
    EXPECT_EQ(settings.audio.ip, 3U);
    EXPECT_EQ(settings.lastUpdate, 1'700'000'000U);
    EXPECT_EQ(settings.logFile.logFilename.get(), "/var/log/velkaro.log");
}

TEST_F(AppSettingsTest, OlderPlatformSwitchesEffectsOffInMemoryOnly) {
    // The stored 1 asks for the effects, so the 0 expected after loading can only come from the
    // platform rule.
    writeDword(registry::productKey(registry::kGeneral), "WindowFxActive", 1);
    // Has to be set before load, because load is where the version is taken into account.
    settings.osMajorVersion = 4;
    settings.load(store);
    EXPECT_EQ(settings.general.windowFxActive, 0U);
    // Nothing is stored for the balloons, so it is their default of 1 that gets switched off.
    EXPECT_EQ(settings.general.balloonTipsActive, 0U);
    EXPECT_EQ(settings.visual.balloon, 0U);
    // The user's choice stays in the store, and the same settings on a newer platform show the
    // effects again.
    EXPECT_EQ(storedDword(registry::productKey(registry::kGeneral), "WindowFxActive"), 1U);

    AppSettings current;  // 5.1, as we run
    current.load(store);
    EXPECT_EQ(current.general.windowFxActive, 1U);
    EXPECT_EQ(current.visual.balloon, 1U);
}

TEST(AppSettingsRanges, OutOfRangeValuesBehaveAsTheirDefaults) {
    // field gives access to the raw setting, effective is the function that corrects it, and each
    // pair holds a stored number and the one the program should then use.
    struct Case {
        const char* what;
        std::function<SettingWord&(AppSettings&)> field;
        std::function<std::uint32_t(const AppSettings&)> effective;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> storedAndEffective;
    };
    // The pairs sit on the limits and just beyond them. QueryInterval allows 1 to 15, so 15 stays
    // and 16 becomes 1; a port of 65535 stays and 65536 becomes 25. For Prefix and Resource 0 is a
    // valid choice, so it is kept and not replaced by the default of 1.
    const std::vector<Case> cases = {
        {"QueryInterval",
         [](AppSettings& s) -> SettingWord& { return s.statistics.queryInterval; },
         &AppSettings::effectiveQueryInterval,
         {{0, 1}, {1, 1}, {15, 15}, {16, 1}, {0xffffffff, 1}}},
        {"ReportInterval",
         [](AppSettings& s) -> SettingWord& { return s.report.reportInterval; },
         &AppSettings::effectiveReportInterval,
         {{0, 1}, {180, 180}, {181, 1}}},
        {"Interval",
         [](AppSettings& s) -> SettingWord& { return s.www.interval; },
         &AppSettings::effectiveWwwInterval,
         {{0, 5}, {1, 1}, {60, 60}, {61, 5}}},
        {"HostListInterval",
         [](AppSettings& s) -> SettingWord& { return s.hosts.hostListInterval; },
         &AppSettings::effectiveHostListInterval,
         {{0, 5}, {60, 60}, {61, 5}}},
        {"Duration",
         [](AppSettings& s) -> SettingWord& { return s.visual.duration; },
         &AppSettings::effectiveDuration,
         {{0, 60}, {900, 900}, {901, 60}}},
        {"SmtpPort",
         [](AppSettings& s) -> SettingWord& { return s.email.smtpPort; },
         &AppSettings::effectiveSmtpPort,
         {{0, 25}, {587, 587}, {65535, 65535}, {65536, 25}}},
        {"Prefix",
         [](AppSettings& s) -> SettingWord& { return s.audio.prefix; },
         &AppSettings::effectiveAudioPrefix,
         {{0, 0}, {2, 2}, {3, 1}}},
        {"Resource",
         [](AppSettings& s) -> SettingWord& { return s.audio.resource; },
         &AppSettings::effectiveAudioResource,
         {{0, 0}, {3, 3}, {4, 1}}},
        {"IP",
         [](AppSettings& s) -> SettingWord& { return s.audio.ip; },
         &AppSettings::effectiveAudioIp,
         {{3, 3}, {4, 1}}},
    };
    for (const Case& c : cases) {
        for (auto [stored, effective] : c.storedAndEffective) {
            // A new object for each pair, so no value from an earlier pair can influence the next.
            // Without load the fields hold their built-in defaults.
            AppSettings s;
            c.field(s).store(stored);
            EXPECT_EQ(c.effective(s), effective) << c.what << " stored " << stored;
            // Correcting the field itself would lose what the user had stored, so the correction
            // is made only in the value returned.
            EXPECT_EQ(c.field(s).load(), stored) << "the field keeps what was stored";
        }
    }
}

TEST(AppSettingsRanges, SmtpPortFallsBackToTheAccountsPort) {
    AppSettings s;
    // The fallback has two steps: a port of 0 is invalid and gives way to the account's 587, and
    // when that is 0 as well, 25 is used.
    s.defaultSmtpPort = 587;
    s.email.smtpPort = 0;
    EXPECT_EQ(s.effectiveSmtpPort(), 587U);
    s.defaultSmtpPort = 0;
    EXPECT_EQ(s.effectiveSmtpPort(), 25U);
}

// Workers read texts while the user-interface thread replaces them: each read is whole.
TEST(SharedTextTest, ReadsAreWholeWhileAnotherThreadReplaces) {
    SharedText text{std::string(1000, 'a')};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            // Each text repeats a single letter, and both letter and length change from round to
            // round: 1000 a's, then 1001 b's, up to 1006 characters. A read that mixed two texts
            // would contain two letters.
            text.set(std::string(1000 + i % 7, static_cast<char>('a' + i % 26)));
        }
    });
    for (int i = 0; i < 2000; ++i) {
        // get hands back a string of the reader's own, which the writer's next set cannot change
        // during the checks.
        std::string seen = text.get();
        ASSERT_GE(seen.size(), 1000U);
        // Compares all characters with the first one. The size check above guarantees that there
        // is a first one.
        EXPECT_EQ(seen.find_first_not_of(seen[0]), std::string::npos);
    }
    // The writer uses text by reference, so it has to end before text goes out of scope.
    writer.join();
}

}  // namespace
}  // namespace velkaro
