#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "base/SharedText.h"

namespace velkaro {

class AppSettings;
using SettingWord = std::atomic<std::uint32_t>;

// Every value that start-up loads into AppSettings, in the order it reads them: key by
// key, each key's values in the order its page writes them.
enum class SettingId {
    // Settings\General
    BalloonTipsActive,
    LaunchTrayActive,
    MultInstanceActive,
    WindowFxActive,
    ToolTipActive,
    XButtonQuit,
    CheckUpdates,
    TrayLoadIcon,
    // Settings\Statistics
    Top10Active,
    Top10MinDis,
    AverageActive,
    QueryInterval,
    // Settings\Triggers, in the order the Triggers page lists them
    MemUsedTrig,
    MemPagesTrig,
    MemPagefileTrig,
    DiskReadTrig,
    DiskWriteTrig,
    DiskTotalTrig,
    CpuLoadTrig,
    CpuProcessTrig,
    CpuThreadTrig,
    NetworkRxTrig,
    NetworkTxTrig,
    NetworkTotalTrig,
    // Settings\Log File
    LogActive,
    LogDetails,
    LogFilename,
    // Settings\Report
    ReportActive,
    ReportAverage,
    ReportInterval,
    ReportFilename,
    // Settings\WWW
    WwwActive,
    WwwInterval,
    WwwHostChange,
    WwwScriptUrl,
    // Settings\Email
    SmtpHost,
    SmtpPort,
    FromName,
    FromEmail,
    EmailSubject,
    EmailBody,
    SmtpSecurity,
    SmtpUser,
    SmtpCaFile,
    SmtpPasswordFile,
    // Settings\Visual
    VisualBalloon,
    VisualDialog,
    VisualEffect,
    VisualFlash,
    VisualDuration,
    // Settings\Audio
    AudioPrefix,
    AudioResource,
    AudioIp,
    // Settings
    LastUpdate,
    // Settings\Hosts
    HostListActive,
    HostListInterval,
    FleetActive,
    // Settings\Rules
    RulesActive,
    RecoveryNotice,
};

inline constexpr std::size_t kSettingCount =
    static_cast<std::size_t>(SettingId::RecoveryNotice) + 1;

// The numbers a stored word may hold. Outside them it behaves as its default wherever it
// paces a loop, divides a rate or indexes a list; pages refuse such a number.
struct SettingRange {
    std::uint32_t low = 0;
    std::uint32_t high = std::numeric_limits<std::uint32_t>::max();

    [[nodiscard]] constexpr bool contains(std::uint32_t value) const {
        return value >= low && value <= high;
    }
};

enum class SettingKind { Word, Text };

// Where a value's default comes from: the table, or the default mail account that
// start-up looked up (SmtpHost and SmtpPort).
enum class DefaultSource { Table, MailAccount };

// How to reach a value's field in an AppSettings, to change it or to read it.
template <class Field>
struct FieldAccess {
    Field& (*writable)(AppSettings&) = nullptr;
    const Field& (*readable)(const AppSettings&) = nullptr;
};

// One stored value: where it lives, its field, its default and its range. A word has
// `word` and `wordDefault`, a text `text` and `textDefault`.
struct SettingEntry {
    SettingId id;
    std::string_view key;   // relative to the product root (registry::kGeneral ...)
    std::string_view name;  // the value's name in that key
    SettingKind kind = SettingKind::Word;
    std::uint32_t wordDefault = 0;
    std::string_view textDefault;
    SettingRange range;
    DefaultSource defaultSource = DefaultSource::Table;
    FieldAccess<SettingWord> word;
    FieldAccess<SharedText> text;
};

// Every entry, in load order; entries of one key stand together.
std::span<const SettingEntry> settingTable();
const SettingEntry& settingEntry(SettingId id);

}  // namespace velkaro
