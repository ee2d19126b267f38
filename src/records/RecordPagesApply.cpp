/*
 * Carries a confirmed Log File or Report page into the settings and the event log. Both pages
 * first compare their values with those in force and let switchFile() place the "started" and
 * "ended" markers around the change, then save everything the page holds. The order matters, since
 * a marker reaches the log as it is configured at that moment.
 */
#include "records/RecordPagesApply.h"

#include <functional>

#include "base/AppSettings.h"

namespace velkaro {

namespace {

// The steps both pages take before they store their values: switched on, switched off,
// or kept on under another name (compared case-sensitively).
struct FileSwitch {
    bool onInForce;
    // The names are references, so the strings must outlive the call; those in force come from a
    // copy, which stays the same while the settings change.
    const std::string& nameInForce;
    bool onPage;
    const std::string& namePage;
};

// Exactly one branch runs, or none when the file stays off or stays on under the same name. Moving
// from a.log to b.log calls ended(), takeName(), started(), so for the log "Log ended" goes to
// a.log and "Log started" to b.log. A new name on a page that stays off produces no marker.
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

EventLogSettings eventLogSettingsOf(const AppSettings& settings) {
    return {settings.logFile.logActive.load(), settings.logFile.logDetails.load(),
            settings.logFile.logFilename.get()};
}

void applyLogFileSettings(AppSettings& settings, RegistryStore& store, EventLog& log,
                          const EventLogSettings& page) {
    const EventLogSettings inForce = eventLogSettingsOf(settings);
    // The markers pass the selection in force before the change.
    const auto moveTo = [&](const std::string& name) {
        settings.logFile.logActive.store(1);
        settings.logFile.logFilename.set(name);
        // The log must be switched over before started() runs, or the marker would miss the new
        // file. The old details stay: with 14 in force, the Information bit is clear and "Log
        // started" is not written to the file, even if the page now selects 15.
        log.configure({1, inForce.details, name});
    };
    switchFile(
        {inForce.active == 1, inForce.filename, page.active == 1, page.filename},
        [&] { moveTo(page.filename); }, [&] { moveTo(page.filename); },
        [&] { log.write(EventCategory::Information, "Log started"); },
        [&] { log.write(EventCategory::Information, "Log ended"); });
    // Saved only after the markers, so that "Log ended" is written while the log is still on.
    settings.save(store, SettingWrites()
                             .word(SettingId::LogActive, page.active)
                             .word(SettingId::LogDetails, page.details)
                             .text(SettingId::LogFilename, page.filename));
    // Takes the settings as they stand after the save, which replaces the temporary configuration
    // made by moveTo().
    log.configure(eventLogSettingsOf(settings));
}

ReportCopy reportCopyOf(const AppSettings& settings) {
    return {settings.report.reportActive.load(), settings.report.reportAverage.load(),
            settings.report.reportInterval.load(), settings.report.reportFilename.get()};
}

// The markers go to the event log, whose own configuration does not change here, so no configure()
// is needed.
void applyReportSettings(AppSettings& settings, RegistryStore& store, EventLog& log,
                         const ReportCopy& page) {
    const ReportCopy inForce = reportCopyOf(settings);
    // A value other than 1 counts as off in this comparison, while the save below stores the
    // page's number as it is.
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
