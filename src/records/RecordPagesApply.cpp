#include "records/RecordPagesApply.h"

#include <functional>

#include "base/AppSettings.h"

namespace velkaro {

namespace {

// The steps both pages take before they store their values: switched on, switched off,
// or kept on under another name (compared case-sensitively).
struct FileSwitch {
    bool onInForce;
    const std::string& nameInForce;
    bool onPage;
    const std::string& namePage;
};

void switchFile(const FileSwitch& s, const std::function<void()>& turnOn,
                const std::function<void()>& takeName, const std::function<void()>& started,
                const std::function<void()>& ended) {
    if (!s.onInForce && s.onPage) {
        turnOn();
        started();
    } else if (s.onInForce && !s.onPage) {
        ended();
    } else if (s.onInForce && s.onPage && s.nameInForce != s.namePage) {
        ended();
        takeName();
        started();
    }
}

}  // namespace

LogFileCopy logFileCopyOf(const AppSettings& settings) {
    return {settings.logFile.logActive.load(), settings.logFile.logDetails.load(),
            settings.logFile.logFilename.get()};
}

EventLogSettings eventLogSettingsOf(const AppSettings& settings) {
    const LogFileCopy c = logFileCopyOf(settings);
    return {c.logActive, c.logDetails, c.logFilename};
}

void applyLogFileSettings(AppSettings& settings, RegistryStore& store, EventLog& log,
                          const LogFileCopy& page) {
    const LogFileCopy inForce = logFileCopyOf(settings);
    // The markers pass the selection in force before the change.
    const auto moveTo = [&](const std::string& name) {
        settings.logFile.logActive.store(1);
        settings.logFile.logFilename.set(name);
        log.configure({1, inForce.logDetails, name});
    };
    switchFile(
        {inForce.logActive == 1, inForce.logFilename, page.logActive == 1, page.logFilename},
        [&] { moveTo(page.logFilename); }, [&] { moveTo(page.logFilename); },
        [&] { log.write(EventCategory::Information, "Log started"); },
        [&] { log.write(EventCategory::Information, "Log ended"); });
    settings.save(store, SettingWrites()
                             .word(SettingId::LogActive, page.logActive)
                             .word(SettingId::LogDetails, page.logDetails)
                             .text(SettingId::LogFilename, page.logFilename));
    log.configure(eventLogSettingsOf(settings));
}

ReportCopy reportCopyOf(const AppSettings& settings) {
    return {settings.report.reportActive.load(), settings.report.reportAverage.load(),
            settings.report.reportInterval.load(), settings.report.reportFilename.get()};
}

void applyReportSettings(AppSettings& settings, RegistryStore& store, EventLog& log,
                         const ReportCopy& page) {
    const ReportCopy inForce = reportCopyOf(settings);
    switchFile(
        {inForce.reportActive == 1, inForce.reportFilename, page.reportActive == 1,
         page.reportFilename},
        [&] {
            settings.report.reportActive.store(1);
            settings.report.reportFilename.set(page.reportFilename);
        },
        [&] { settings.report.reportFilename.set(page.reportFilename); },
        [&] { log.write(EventCategory::Information, "Report started"); },
        [&] { log.write(EventCategory::Information, "Report ended"); });
    settings.save(store, SettingWrites()
                             .word(SettingId::ReportActive, page.reportActive)
                             .word(SettingId::ReportAverage, page.reportAverage)
                             .word(SettingId::ReportInterval, page.reportInterval)
                             .text(SettingId::ReportFilename, page.reportFilename));
}

}  // namespace velkaro
