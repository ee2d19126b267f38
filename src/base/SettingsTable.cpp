/*
 * Builds, at compile time, the table that ties a SettingId to its registry key, value name,
 * default, range and the AppSettings field that holds it. A row is made by word, text or trigger,
 * whose template argument names the field; accessTo turns that into two function pointers, so code
 * that walks the table needs to know nothing of the groups. settingEntry uses an id as an index,
 * so the rows must stand in enum order, and the static_asserts at the end refuse a table that
 * breaks this. The table is constant, so threads may read it without a lock.
 */
#include "base/SettingsTable.h"

#include <array>

#include "base/AppSettings.h"
#include "base/RegistryLayout.h"

namespace velkaro {

namespace {

using registry::kAudio;
using registry::kEmail;
using registry::kGeneral;
using registry::kHosts;
using registry::kLogFile;
using registry::kReport;
using registry::kRules;
using registry::kSettings;
using registry::kStatistics;
using registry::kTriggers;
using registry::kVisual;
using registry::kWww;

// Both ends count: 0 and 1 are in range, 2 is not.
constexpr SettingRange kSwitch{0, 1};
// Takes SettingRange's own limits, 0 to 4294967295, so contains() is true for every 32-bit word.
// Text rows carry it as a filler.
constexpr SettingRange kAnyWord{};

// The three places a field can sit: in one of the groups (settings.general.xButtonQuit),
// in AppSettings itself (settings.lastUpdate), or among the global triggers.
template <auto Group, auto Field>
struct InGroup {
    // Settings is deduced as AppSettings or const AppSettings, so one function serves both
    // accessors, and auto& keeps the const of what it is given.
    template <class Settings>
    static auto& of(Settings& s) {
        return (s.*Group).*Field;
    }
};

template <auto Field>
struct Own {
    // A single pointer to member is enough here, because the field has no group around it;
    // LastUpdate is the row that needs this.
    template <class Settings>
    static auto& of(Settings& s) {
        return s.*Field;
    }
};

template <ResourceKind Kind>
struct Trigger {
    template <class Settings>
    static auto& of(Settings& s) {
        // Kind is fixed at compile time, so each trigger row gets a function of its own and the
        // table has to store no index.
        return s.triggers[indexOf(Kind)];
    }
};

// Makes the pair of accessors for one field. Field is spelled out by the caller while Place::of
// deduces its type, so the two must agree: a text row aimed at a SettingWord does not compile.
template <class Place, class Field>
constexpr FieldAccess<Field> accessTo() {
    // Lambdas with spelled-out return types: every compiler turns them into the plain
    // function pointers the table holds.
    return {[](AppSettings& s) -> Field& { return Place::of(s); },
            [](const AppSettings& s) -> const Field& { return Place::of(s); }};
}

// Makes a row for a number. Its text accessors stay null, so whoever uses a row must look at kind
// before calling through word or text.
template <class Place>
constexpr SettingEntry word(SettingId id, std::string_view key, std::string_view name,
                            std::uint32_t def, SettingRange range) {
    // Designated initializers must follow the order in which SettingEntry declares its members; a
    // member added there needs its place here and in text() too.
    return {.id = id,
            .key = key,
            .name = name,
            .kind = SettingKind::Word,
            .wordDefault = def,
            .textDefault = {},
            .range = range,
            .defaultSource = DefaultSource::Table,
            .word = accessTo<Place, SettingWord>(),
            .text = {}};
}

// The counterpart of word() for texts, with null word accessors. The row keeps only a string_view
// of def, so the characters must live as long as the table does, as literals do.
template <class Place>
constexpr SettingEntry text(SettingId id, std::string_view key, std::string_view name,
                            std::string_view def) {
    return {.id = id,
            .key = key,
            .name = name,
            .kind = SettingKind::Text,
            .wordDefault = 0,
            .textDefault = def,
            .range = kAnyWord,
            .defaultSource = DefaultSource::Table,
            .word = {},
            .text = accessTo<Place, SharedText>()};
}

template <ResourceKind Kind>
constexpr SettingEntry trigger(SettingId id) {
    // Kind selects both the value name and the field, so these two cannot drift apart. The id is
    // passed on its own and must belong to the same kind, as MemUsedTrig does to MemUsed.
    return word<Trigger<Kind>>(id, kTriggers, namesOf(Kind).trigger, 0, kAnyWord);
}

// Works on a copy of a finished row and changes nothing but the source mark. The default given in
// the table stays in the row: SmtpPort still carries kDefaultSmtpPort, which has to lie within 1
// to 65535 like that of other word rows.
constexpr SettingEntry fromMailAccount(SettingEntry e) {
    e.defaultSource = DefaultSource::MailAccount;
    return e;
}

using S = SettingId;
using A = AppSettings;

// clang-format off
constexpr std::array<SettingEntry, kSettingCount> kTable = {
    word<InGroup<&A::general, &GeneralSettings::balloonTipsActive>>(
        S::BalloonTipsActive, kGeneral, "BalloonTipsActive", 1, kSwitch),
    word<InGroup<&A::general, &GeneralSettings::launchTrayActive>>(
        S::LaunchTrayActive, kGeneral, "LaunchTrayActive", 0, kSwitch),
    word<InGroup<&A::general, &GeneralSettings::multInstanceActive>>(
        S::MultInstanceActive, kGeneral, "MultInstanceActive", 0, kSwitch),
    word<InGroup<&A::general, &GeneralSettings::windowFxActive>>(
        S::WindowFxActive, kGeneral, "WindowFxActive", 1, kSwitch),
    word<InGroup<&A::general, &GeneralSettings::toolTipActive>>(
        S::ToolTipActive, kGeneral, "ToolTipActive", 1, kSwitch),
    word<InGroup<&A::general, &GeneralSettings::xButtonQuit>>(
        S::XButtonQuit, kGeneral, "XButtonQuit", 0, kSwitch),
    word<InGroup<&A::general, &GeneralSettings::checkUpdates>>(
        S::CheckUpdates, kGeneral, "CheckUpdates", 1, kSwitch),
    word<InGroup<&A::general, &GeneralSettings::trayLoadIcon>>(
        S::TrayLoadIcon, kGeneral, "TrayLoadIcon", 0, kSwitch),

    word<InGroup<&A::statistics, &StatisticsSettings::top10Active>>(
        S::Top10Active, kStatistics, "Top10Active", 1, kSwitch),
    word<InGroup<&A::statistics, &StatisticsSettings::top10MinDis>>(
        S::Top10MinDis, kStatistics, "Top10MinDis", 1, kSwitch),
    word<InGroup<&A::statistics, &StatisticsSettings::averageActive>>(
        S::AverageActive, kStatistics, "AverageActive", 0, kSwitch),
    word<InGroup<&A::statistics, &StatisticsSettings::queryInterval>>(
        S::QueryInterval, kStatistics, "QueryInterval", 1, {1, 15}),  // seconds

    trigger<ResourceKind::MemUsed>(S::MemUsedTrig),
    trigger<ResourceKind::MemPages>(S::MemPagesTrig),
    trigger<ResourceKind::MemPagefile>(S::MemPagefileTrig),
    trigger<ResourceKind::DiskRead>(S::DiskReadTrig),
    trigger<ResourceKind::DiskWrite>(S::DiskWriteTrig),
    trigger<ResourceKind::DiskTotal>(S::DiskTotalTrig),
    trigger<ResourceKind::CpuLoad>(S::CpuLoadTrig),
    trigger<ResourceKind::CpuProcess>(S::CpuProcessTrig),
    trigger<ResourceKind::CpuThread>(S::CpuThreadTrig),
    trigger<ResourceKind::NetworkRx>(S::NetworkRxTrig),
    trigger<ResourceKind::NetworkTx>(S::NetworkTxTrig),
    trigger<ResourceKind::NetworkTotal>(S::NetworkTotalTrig),

    word<InGroup<&A::logFile, &LogFileSettings::logActive>>(
        S::LogActive, kLogFile, "LogActive", 0, kSwitch),
    word<InGroup<&A::logFile, &LogFileSettings::logDetails>>(
        S::LogDetails, kLogFile, "LogDetails", 15, {0, 15}),  // one bit per event category
    text<InGroup<&A::logFile, &LogFileSettings::logFilename>>(
        S::LogFilename, kLogFile, "LogFilename", ""),

    word<InGroup<&A::report, &ReportSettings::reportActive>>(
        S::ReportActive, kReport, "ReportActive", 0, kSwitch),
    word<InGroup<&A::report, &ReportSettings::reportAverage>>(
        S::ReportAverage, kReport, "ReportAverage", 1, kSwitch),
    word<InGroup<&A::report, &ReportSettings::reportInterval>>(
        S::ReportInterval, kReport, "ReportInterval", 1, {1, 180}),  // minutes
    text<InGroup<&A::report, &ReportSettings::reportFilename>>(
        S::ReportFilename, kReport, "ReportFilename", ""),

    word<InGroup<&A::www, &WwwSettings::active>>(
        S::WwwActive, kWww, "Active", 0, kSwitch),
    word<InGroup<&A::www, &WwwSettings::interval>>(
        S::WwwInterval, kWww, "Interval", 5, {1, 60}),  // minutes
    word<InGroup<&A::www, &WwwSettings::hostChange>>(
        S::WwwHostChange, kWww, "HostChange", 1, kSwitch),
    text<InGroup<&A::www, &WwwSettings::scriptUrl>>(
        S::WwwScriptUrl, kWww, "ScriptUrl", kExampleScriptUrl),

    fromMailAccount(text<InGroup<&A::email, &EmailSettings::smtpHost>>(
        S::SmtpHost, kEmail, "SmtpHost", kExampleSmtpHost)),
    fromMailAccount(word<InGroup<&A::email, &EmailSettings::smtpPort>>(
        S::SmtpPort, kEmail, "SmtpPort", kDefaultSmtpPort, {1, 65535})),
    text<InGroup<&A::email, &EmailSettings::fromName>>(
        S::FromName, kEmail, "FromName", "Velkaro"),
    text<InGroup<&A::email, &EmailSettings::fromEmail>>(
        S::FromEmail, kEmail, "FromEmail", kExampleFromEmail),
    text<InGroup<&A::email, &EmailSettings::emailSubject>>(
        S::EmailSubject, kEmail, "EmailSubject", "Empty subject"),
    text<InGroup<&A::email, &EmailSettings::emailBody>>(
        S::EmailBody, kEmail, "EmailBody", "Empty body"),
    word<InGroup<&A::email, &EmailSettings::smtpSecurity>>(
        S::SmtpSecurity, kEmail, "SmtpSecurity", 0, {0, 2}),
    text<InGroup<&A::email, &EmailSettings::smtpUser>>(S::SmtpUser, kEmail, "SmtpUser", ""),
    text<InGroup<&A::email, &EmailSettings::smtpCaFile>>(S::SmtpCaFile, kEmail, "SmtpCaFile", ""),
    text<InGroup<&A::email, &EmailSettings::smtpPasswordFile>>(
        S::SmtpPasswordFile, kEmail, "SmtpPasswordFile", ""),

    word<InGroup<&A::visual, &VisualSettings::balloon>>(
        S::VisualBalloon, kVisual, "Balloon", 1, kSwitch),
    word<InGroup<&A::visual, &VisualSettings::dialog>>(
        S::VisualDialog, kVisual, "Dialog", 0, kSwitch),
    word<InGroup<&A::visual, &VisualSettings::effect>>(
        S::VisualEffect, kVisual, "Effect", 0, kSwitch),
    word<InGroup<&A::visual, &VisualSettings::flash>>(
        S::VisualFlash, kVisual, "Flash", 1, kSwitch),
    word<InGroup<&A::visual, &VisualSettings::duration>>(
        S::VisualDuration, kVisual, "Duration", 60, {1, 900}),  // seconds

    // Indices into the Audio page's lists. Names match without regard to case, so the
    // page's "Ip" is this "IP".
    word<InGroup<&A::audio, &AudioSettings::prefix>>(
        S::AudioPrefix, kAudio, "Prefix", 1, {0, 2}),
    word<InGroup<&A::audio, &AudioSettings::resource>>(
        S::AudioResource, kAudio, "Resource", 1, {0, 3}),
    word<InGroup<&A::audio, &AudioSettings::ip>>(
        S::AudioIp, kAudio, "IP", 1, {0, 3}),

    // Seconds since 1970 of the last update check.
    word<Own<&A::lastUpdate>>(S::LastUpdate, kSettings, "LastUpdate", 0, kAnyWord),

    word<InGroup<&A::hosts, &HostsSettings::hostListActive>>(
        S::HostListActive, kHosts, "HostListActive", 0, kSwitch),
    word<InGroup<&A::hosts, &HostsSettings::hostListInterval>>(
        S::HostListInterval, kHosts, "HostListInterval", 5, {1, 60}),  // minutes
    // Every listed host watched at once, from the program's start.
    word<InGroup<&A::hosts, &HostsSettings::fleetActive>>(
        S::FleetActive, kHosts, "FleetActive", 0, kSwitch),

    word<InGroup<&A::rules, &RulesSettings::rulesActive>>(
        S::RulesActive, kRules, "RulesActive", 0, kSwitch),
    // 1: a rule that fired says when its resources are back below their triggers.
    word<InGroup<&A::rules, &RulesSettings::recoveryNotice>>(
        S::RecoveryNotice, kRules, "RecoveryNotice", 0, kSwitch),
};
// clang-format on

constexpr bool idsMatchPositions() {
    // With the first two rows swapped, row 0 would carry id 1 and the check would fail. A
    // forgotten row is caught too: the array fills its end with empty entries whose id is 0, which
    // does not match the last position.
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (kTable[i].id != static_cast<SettingId>(i)) {
            return false;
        }
    }
    return true;
}

// True when the rows of each key form one unbroken run. The keys General, Audio, General fail at
// the third row: it differs from the row before it, so it starts a new run, yet row 0 already has
// that key.
constexpr bool eachKeyStandsTogether() {
    // Starts at 1 because row 0 has no row before it to compare with.
    for (std::size_t i = 1; i < kTable.size(); ++i) {
        if (kTable[i].key == kTable[i - 1].key) {
            continue;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (kTable[j].key == kTable[i].key) {
                return false;
            }
        }
    }
    return true;
}

// A stored number outside its range falls back to the default, so the default itself has to be a
// usable number. QueryInterval passes with 1 in 1 to 15; a default of 0 would not. Text rows are
// skipped, as their wordDefault is a filler.
constexpr bool defaultsLieInTheirRanges() {
    for (const SettingEntry& e : kTable) {
        if (e.kind == SettingKind::Word && !e.range.contains(e.wordDefault)) {
            return false;
        }
    }
    return true;
}

constexpr bool everyFieldIsReachable() {
    for (const SettingEntry& e : kTable) {
        const bool isWord = e.kind == SettingKind::Word;
        // Looks at the accessor that fits the row's kind, since the other one is null by design.
        // Testing writable is enough, because accessTo sets writable and readable together.
        if (isWord ? e.word.writable == nullptr : e.text.writable == nullptr) {
            return false;
        }
    }
    return true;
}

// The compiler evaluates these, so a table that breaks a rule does not build and start-up spends
// no time on checking.
static_assert(idsMatchPositions(), "the rows must follow the order of SettingId");
static_assert(eachKeyStandsTogether(), "loading creates each key once");
static_assert(defaultsLieInTheirRanges());
static_assert(everyFieldIsReachable());

}  // namespace

// The span refers to the constant array itself, which lasts for the whole run, so callers may keep
// it and pointers to its entries.
std::span<const SettingEntry> settingTable() {
    return kTable;
}

// Indexes directly, without a search or a bounds check: QueryInterval is 11 and yields the twelfth
// row. The id must be one of the enumerators, not a number cast from elsewhere.
const SettingEntry& settingEntry(SettingId id) {
    return kTable[static_cast<std::size_t>(id)];
}

}  // namespace velkaro
