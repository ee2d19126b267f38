#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "base/SharedText.h"
#include "base/ResourceModel.h"
#include "platform/registry/RegistryStore.h"

namespace velkaro {

// The in-memory settings, loaded once at start-up and afterwards changed only by the
// dialogs that own them. Worker threads read the fields without a lock: numbers are
// atomics, texts are SharedText. Field names are the registry value names in lower camel
// case, grouped by their key; the initialisers are the defaults.
using SettingWord = std::atomic<std::uint32_t>;

inline constexpr std::string_view kExampleSmtpHost = "smtp.example.com";
inline constexpr std::uint32_t kDefaultSmtpPort = 25;
inline constexpr std::string_view kExampleFromEmail = "admin@example.com";
// Without a scheme: the host, then the path (the WWW page refuses "http:" and "//").
inline constexpr std::string_view kExampleScriptUrl = "www.example.com/cgi-bin/script.pl";

struct GeneralSettings {  // Settings\General
    SettingWord balloonTipsActive{1};
    SettingWord launchTrayActive{0};
    SettingWord multInstanceActive{0};
    SettingWord windowFxActive{1};
    SettingWord toolTipActive{1};
    SettingWord xButtonQuit{0};
    SettingWord checkUpdates{1};
};

struct StatisticsSettings {  // Settings\Statistics
    SettingWord top10Active{1};
    SettingWord top10MinDis{1};
    SettingWord averageActive{0};
    SettingWord queryInterval{1};  // seconds, 1 to 15
};

struct LogFileSettings {  // Settings\Log File
    SettingWord logActive{0};
    SettingWord logDetails{15};  // one bit per event category
    SharedText logFilename;
};

struct ReportSettings {  // Settings\Report
    SettingWord reportActive{0};
    SettingWord reportAverage{1};
    SettingWord reportInterval{1};  // minutes, 1 to 180
    SharedText reportFilename;
};

struct WwwSettings {  // Settings\WWW
    SettingWord active{0};
    SettingWord interval{5};  // minutes, 1 to 60
    SettingWord hostChange{1};
    SharedText scriptUrl{std::string(kExampleScriptUrl)};
};

struct EmailSettings {  // Settings\Email
    SharedText smtpHost{std::string(kExampleSmtpHost)};
    SettingWord smtpPort{kDefaultSmtpPort};  // 1 to 65535
    SharedText fromName{"Velkaro"};
    SharedText fromEmail{std::string(kExampleFromEmail)};
    SharedText emailSubject{"Empty subject"};
    SharedText emailBody{"Empty body"};
};

struct VisualSettings {  // Settings\Visual
    SettingWord balloon{1};
    SettingWord dialog{0};
    SettingWord effect{0};
    SettingWord flash{1};
    SettingWord duration{60};  // seconds, 1 to 900
};

struct AudioSettings {        // Settings\Audio: indices into the Audio page's lists
    SettingWord prefix{1};    // 0 to 2
    SettingWord resource{1};  // 0 to 3
    SettingWord ip{1};        // 0 to 3; the page writes it as "Ip"
};

struct HostsSettings {  // Settings\Hosts (the values start-up loads)
    SettingWord hostListActive{0};
    SettingWord hostListInterval{5};  // minutes, 1 to 60
};

struct RulesSettings {  // Settings\Rules
    SettingWord rulesActive{0};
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
    SettingWord lastUpdate{0};  // Settings: seconds since 1970 of the last update check
    HostsSettings hosts;
    RulesSettings rules;

    // Run-time members, not stored.
    SettingWord startIconized{0};
    SettingWord osMajorVersion{5};  // we behave as version 5.1
    SettingWord osMinorVersion{1};
    // What the default mail account gave as defaults of SmtpHost and SmtpPort.
    SharedText defaultSmtpHost{std::string(kExampleSmtpHost)};
    SettingWord defaultSmtpPort{kDefaultSmtpPort};

    // Reads every value above from the store (creating their keys), then applies the
    // platform adjustment. Writes no value. osMajorVersion must be set before.
    void load(RegistryStore& store);

    SettingWord& trigger(ResourceKind kind) { return triggers[indexOf(kind)]; }
    [[nodiscard]] std::uint32_t triggerValue(ResourceKind kind) const {
        return triggers[indexOf(kind)].load();
    }

    // A stored value outside its range behaves as its default wherever it paces a loop,
    // divides a rate or indexes a list.
    [[nodiscard]] std::uint32_t effectiveQueryInterval() const;
    [[nodiscard]] std::uint32_t effectiveReportInterval() const;
    [[nodiscard]] std::uint32_t effectiveWwwInterval() const;
    [[nodiscard]] std::uint32_t effectiveHostListInterval() const;
    [[nodiscard]] std::uint32_t effectiveDuration() const;
    [[nodiscard]] std::uint32_t effectiveSmtpPort() const;
    [[nodiscard]] std::uint32_t effectiveAudioPrefix() const;
    [[nodiscard]] std::uint32_t effectiveAudioResource() const;
    [[nodiscard]] std::uint32_t effectiveAudioIp() const;
};

}  // namespace velkaro
