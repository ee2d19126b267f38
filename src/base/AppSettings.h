#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ResourceModel.h"
#include "base/SettingWrites.h"
#include "base/SettingsTable.h"
#include "base/SharedText.h"
#include "platform/registry/RegistryStore.h"
#include "platform/time/WakeSignal.h"

namespace velkaro {

inline constexpr std::string_view kExampleSmtpHost = "smtp.example.com";
inline constexpr std::uint32_t kDefaultSmtpPort = 25;
inline constexpr std::string_view kExampleFromEmail = "admin@example.com";
// Without a scheme: the host, then the path (the WWW page refuses "http:" and "//").
inline constexpr std::string_view kExampleScriptUrl = "www.example.com/cgi-bin/script.pl";

// The in-memory settings, loaded once at start-up and afterwards changed only by the
// dialogs that own them. Worker threads read the fields without a lock: numbers are
// atomics, texts are SharedText. Field names are the registry value names in lower camel
// case, grouped by their key. Each stored field has its row in the settings table
// (base/SettingsTable.cpp), which gives its key, name, default and range.

struct GeneralSettings {  // Settings\General
    SettingWord balloonTipsActive;
    SettingWord launchTrayActive;
    SettingWord multInstanceActive;
    SettingWord windowFxActive;
    SettingWord toolTipActive;
    SettingWord xButtonQuit;
    SettingWord checkUpdates;
    SettingWord trayLoadIcon;  // 1: the tray icon shows the host's CPU and memory load
};

struct StatisticsSettings {  // Settings\Statistics
    SettingWord top10Active;
    SettingWord top10MinDis;
    SettingWord averageActive;
    SettingWord queryInterval;  // seconds
};

struct LogFileSettings {  // Settings\Log File
    SettingWord logActive;
    SettingWord logDetails;  // one bit per event category
    SharedText logFilename;
};

struct ReportSettings {  // Settings\Report
    SettingWord reportActive;
    SettingWord reportAverage;
    SettingWord reportInterval;  // minutes
    SharedText reportFilename;
};

struct WwwSettings {  // Settings\WWW
    SettingWord active;
    SettingWord interval;  // minutes
    SettingWord hostChange;
    SharedText scriptUrl;
};

struct EmailSettings {  // Settings\Email
    SharedText smtpHost;
    SettingWord smtpPort;
    SharedText fromName;
    SharedText fromEmail;
    SharedText emailSubject;
    SharedText emailBody;
    // Secure delivery; the defaults are plain SMTP without a login.
    SettingWord smtpSecurity;     // SmtpSecurityMode: 0 plain, 1 STARTTLS, 2 TLS
    SharedText smtpUser;          // empty: no login
    SharedText smtpCaFile;        // empty: the system's trusted certificates
    SharedText smtpPasswordFile;  // empty: the password is in the secret service
};

struct VisualSettings {  // Settings\Visual
    SettingWord balloon;
    SettingWord dialog;
    SettingWord effect;
    SettingWord flash;
    SettingWord duration;  // seconds
};

struct AudioSettings {  // Settings\Audio: indices into the Audio page's lists
    SettingWord prefix;
    SettingWord resource;
    SettingWord ip;
};

struct HostsSettings {  // Settings\Hosts (the values start-up loads)
    SettingWord hostListActive;
    SettingWord hostListInterval;  // minutes
    SettingWord fleetActive;       // 1: every listed host watched at once (fleet mode)
};

struct RulesSettings {  // Settings\Rules
    SettingWord rulesActive;
    SettingWord recoveryNotice;
};

class AppSettings {
public:
    GeneralSettings general;
    StatisticsSettings statistics;
    // Settings\Triggers, the global trigger set, indexed by indexOf(ResourceKind); the
    // value names are namesOf(kind).trigger.
    std::array<SettingWord, kResourceCount> triggers{};
    LogFileSettings logFile;
    ReportSettings report;
    WwwSettings www;
    EmailSettings email;
    VisualSettings visual;
    AudioSettings audio;
    SettingWord lastUpdate;  // Settings: seconds since 1970 of the last update check
    HostsSettings hosts;
    RulesSettings rules;

    // Run-time members, not stored.
    SettingWord startIconized{0};
    SettingWord osMajorVersion{5};  // we behave as version 5.1
    SettingWord osMinorVersion{1};
    // What the default mail account gave as defaults of SmtpHost and SmtpPort.
    SharedText defaultSmtpHost{std::string(kExampleSmtpHost)};
    SettingWord defaultSmtpPort{kDefaultSmtpPort};
    // Notified each time load() or save() gave the fields their values, so that a worker
    // that rests while its switch is off sleeps until then instead of looking on a timer.
    WakeSignal changed;

    // Every stored value at its table default.
    AppSettings();

    // Reads every value above from the store (creating their keys), then applies the
    // platform adjustment. Writes no value. osMajorVersion must be set before.
    void load(RegistryStore& store);
    // Writes the values in the order given and gives the fields their new values, in one
    // commit of the settings file. The caller has checked the ranges. False when the file
    // could not be written; the fields change all the same.
    bool save(RegistryStore& store, const SettingWrites& writes);

    SettingWord& word(SettingId id) { return settingEntry(id).word.writable(*this); }
    [[nodiscard]] const SettingWord& word(SettingId id) const {
        return settingEntry(id).word.readable(*this);
    }
    SharedText& text(SettingId id) { return settingEntry(id).text.writable(*this); }
    [[nodiscard]] const SharedText& text(SettingId id) const {
        return settingEntry(id).text.readable(*this);
    }
    // The default a value takes when it is not stored: the table's, or what the default
    // mail account gave.
    [[nodiscard]] std::uint32_t defaultWord(SettingId id) const;
    [[nodiscard]] std::string defaultText(SettingId id) const;
    // The stored word, or its default when it lies outside its range.
    [[nodiscard]] std::uint32_t effectiveWord(SettingId id) const;

    SettingWord& trigger(ResourceKind kind) { return triggers[indexOf(kind)]; }
    [[nodiscard]] std::uint32_t triggerValue(ResourceKind kind) const {
        return triggers[indexOf(kind)].load();
    }

    // A stored value outside its range behaves as its default wherever it paces a loop,
    // divides a rate or indexes a list.
    [[nodiscard]] std::uint32_t effectiveQueryInterval() const {
        return effectiveWord(SettingId::QueryInterval);
    }
    [[nodiscard]] std::uint32_t effectiveReportInterval() const {
        return effectiveWord(SettingId::ReportInterval);
    }
    [[nodiscard]] std::uint32_t effectiveWwwInterval() const {
        return effectiveWord(SettingId::WwwInterval);
    }
    [[nodiscard]] std::uint32_t effectiveHostListInterval() const {
        return effectiveWord(SettingId::HostListInterval);
    }
    [[nodiscard]] std::uint32_t effectiveDuration() const {
        return effectiveWord(SettingId::VisualDuration);
    }
    [[nodiscard]] std::uint32_t effectiveSmtpPort() const {
        return effectiveWord(SettingId::SmtpPort);
    }
    [[nodiscard]] std::uint32_t effectiveAudioPrefix() const {
        return effectiveWord(SettingId::AudioPrefix);
    }
    [[nodiscard]] std::uint32_t effectiveAudioResource() const {
        return effectiveWord(SettingId::AudioResource);
    }
    [[nodiscard]] std::uint32_t effectiveAudioIp() const {
        return effectiveWord(SettingId::AudioIp);
    }

private:
    void loadMailAccountDefaults(RegistryStore& store);
};

}  // namespace velkaro
