#include "base/AppSettings.h"

#include "base/RegistryBatch.h"
#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"

namespace velkaro {

namespace {

constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;

void readWord(RegistryKey& key, std::string_view name, SettingWord& field, std::uint32_t def) {
    std::uint32_t value = def;
    key.readDword(name, value, def);
    field.store(value);
}

void readText(RegistryKey& key, std::string_view name, SharedText& field, std::string_view def) {
    std::string value;
    key.readString(name, value, def);
    field.set(std::move(value));
}

std::uint32_t inRangeOr(std::uint32_t value, std::uint32_t low, std::uint32_t high,
                        std::uint32_t def) {
    return value >= low && value <= high ? value : def;
}

// The order in which the trigger values are read, as the Triggers page lists them.
constexpr std::array<ResourceKind, kResourceCount> kTriggerReadOrder = {
    ResourceKind::MemUsed,   ResourceKind::MemPages,   ResourceKind::MemPagefile,
    ResourceKind::DiskRead,  ResourceKind::DiskWrite,  ResourceKind::DiskTotal,
    ResourceKind::CpuLoad,   ResourceKind::CpuProcess, ResourceKind::CpuThread,
    ResourceKind::NetworkRx, ResourceKind::NetworkTx,  ResourceKind::NetworkTotal,
};

}  // namespace

void AppSettings::load(RegistryStore& store) {
    // A first start creates the twelve keys; one batch makes that one file replace.
    RegistryBatch batch(store);
    RegistryKey key(store);

    // The default mail account supplies the defaults of the SMTP server and port.
    std::string account;
    key.open(kUser, registry::kAccountManager);
    key.readString("Default Mail Account", account, "00000001");
    key.close();
    std::string server;
    std::uint32_t port = kDefaultSmtpPort;
    key.open(kUser, std::string(registry::kAccounts) + "\\" + account);
    key.readString("SMTP Server", server, kExampleSmtpHost);
    key.readDword("SMTP Port", port, kDefaultSmtpPort);
    key.close();
    defaultSmtpHost.set(server);
    defaultSmtpPort.store(port);

    auto openKey = [&](std::string_view relative) {
        key.create(kUser, registry::productKey(relative));
    };

    {
        const GeneralSettings d;
        openKey(registry::kGeneral);
        readWord(key, "BalloonTipsActive", general.balloonTipsActive, d.balloonTipsActive);
        readWord(key, "LaunchTrayActive", general.launchTrayActive, d.launchTrayActive);
        readWord(key, "MultInstanceActive", general.multInstanceActive, d.multInstanceActive);
        readWord(key, "WindowFxActive", general.windowFxActive, d.windowFxActive);
        readWord(key, "ToolTipActive", general.toolTipActive, d.toolTipActive);
        readWord(key, "XButtonQuit", general.xButtonQuit, d.xButtonQuit);
        readWord(key, "CheckUpdates", general.checkUpdates, d.checkUpdates);
        key.close();
    }
    {
        const StatisticsSettings d;
        openKey(registry::kStatistics);
        readWord(key, "Top10Active", statistics.top10Active, d.top10Active);
        readWord(key, "Top10MinDis", statistics.top10MinDis, d.top10MinDis);
        readWord(key, "AverageActive", statistics.averageActive, d.averageActive);
        readWord(key, "QueryInterval", statistics.queryInterval, d.queryInterval);
        key.close();
    }
    openKey(registry::kTriggers);
    for (ResourceKind kind : kTriggerReadOrder) {
        readWord(key, namesOf(kind).trigger, trigger(kind), 0);
    }
    key.close();
    {
        const LogFileSettings d;
        openKey(registry::kLogFile);
        readWord(key, "LogActive", logFile.logActive, d.logActive);
        readWord(key, "LogDetails", logFile.logDetails, d.logDetails);
        readText(key, "LogFilename", logFile.logFilename, "");
        key.close();
    }
    {
        const ReportSettings d;
        openKey(registry::kReport);
        readWord(key, "ReportActive", report.reportActive, d.reportActive);
        readWord(key, "ReportAverage", report.reportAverage, d.reportAverage);
        readWord(key, "ReportInterval", report.reportInterval, d.reportInterval);
        readText(key, "ReportFilename", report.reportFilename, "");
        key.close();
    }
    {
        const WwwSettings d;
        openKey(registry::kWww);
        readWord(key, "Active", www.active, d.active);
        readWord(key, "Interval", www.interval, d.interval);
        readWord(key, "HostChange", www.hostChange, d.hostChange);
        readText(key, "ScriptUrl", www.scriptUrl, kExampleScriptUrl);
        key.close();
    }
    {
        const EmailSettings d;
        openKey(registry::kEmail);
        readText(key, "SmtpHost", email.smtpHost, server);
        readWord(key, "SmtpPort", email.smtpPort, port);
        readText(key, "FromName", email.fromName, d.fromName.get());
        readText(key, "FromEmail", email.fromEmail, d.fromEmail.get());
        readText(key, "EmailSubject", email.emailSubject, d.emailSubject.get());
        readText(key, "EmailBody", email.emailBody, d.emailBody.get());
        key.close();
    }
    {
        const VisualSettings d;
        openKey(registry::kVisual);
        readWord(key, "Balloon", visual.balloon, d.balloon);
        readWord(key, "Dialog", visual.dialog, d.dialog);
        readWord(key, "Effect", visual.effect, d.effect);
        readWord(key, "Flash", visual.flash, d.flash);
        readWord(key, "Duration", visual.duration, d.duration);
        key.close();
    }
    {
        const AudioSettings d;
        openKey(registry::kAudio);
        readWord(key, "Prefix", audio.prefix, d.prefix);
        readWord(key, "Resource", audio.resource, d.resource);
        readWord(key, "IP", audio.ip, d.ip);
        key.close();
    }
    openKey(registry::kSettings);
    readWord(key, "LastUpdate", lastUpdate, 0);
    key.close();
    {
        const HostsSettings d;
        openKey(registry::kHosts);
        readWord(key, "HostListActive", hosts.hostListActive, d.hostListActive);
        readWord(key, "HostListInterval", hosts.hostListInterval, d.hostListInterval);
        key.close();
    }
    {
        const RulesSettings d;
        openKey(registry::kRules);
        readWord(key, "RulesActive", rules.rulesActive, d.rulesActive);
        key.close();
    }

    // Systems before version 5 have no balloons and no layered windows. In memory only.
    if (osMajorVersion.load() < 5) {
        visual.balloon.store(0);
        general.balloonTipsActive.store(0);
        general.windowFxActive.store(0);
    }
    batch.finish();  // a failed write is not reported: reads already have their values
}

std::uint32_t AppSettings::effectiveQueryInterval() const {
    return inRangeOr(statistics.queryInterval.load(), 1, 15, 1);
}

std::uint32_t AppSettings::effectiveReportInterval() const {
    return inRangeOr(report.reportInterval.load(), 1, 180, 1);
}

std::uint32_t AppSettings::effectiveWwwInterval() const {
    return inRangeOr(www.interval.load(), 1, 60, 5);
}

std::uint32_t AppSettings::effectiveHostListInterval() const {
    return inRangeOr(hosts.hostListInterval.load(), 1, 60, 5);
}

std::uint32_t AppSettings::effectiveDuration() const {
    return inRangeOr(visual.duration.load(), 1, 900, 60);
}

std::uint32_t AppSettings::effectiveSmtpPort() const {
    std::uint32_t fallback = inRangeOr(defaultSmtpPort.load(), 1, 65535, kDefaultSmtpPort);
    return inRangeOr(email.smtpPort.load(), 1, 65535, fallback);
}

std::uint32_t AppSettings::effectiveAudioPrefix() const {
    return inRangeOr(audio.prefix.load(), 0, 2, 1);
}

std::uint32_t AppSettings::effectiveAudioResource() const {
    return inRangeOr(audio.resource.load(), 0, 3, 1);
}

std::uint32_t AppSettings::effectiveAudioIp() const {
    return inRangeOr(audio.ip.load(), 0, 3, 1);
}

}  // namespace velkaro
