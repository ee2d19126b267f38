#pragma once

#include <cstdint>
#include <string>

#include "records/EventLog.h"

namespace velkaro {

class AppSettings;
class RegistryStore;

// The log's settings as AppSettings holds them: also the Log File page's working copy.
EventLogSettings eventLogSettingsOf(const AppSettings& settings);

// The Log File page confirmed. "Log started" and "Log ended" frame the change (switched
// on, off, or moved to another file), filtered by the categories selected before it; then
// LogActive, LogDetails and LogFilename are stored in one commit and the log follows them.
void applyLogFileSettings(AppSettings& settings, RegistryStore& store, EventLog& log,
                          const EventLogSettings& page);

// The Report page's working copy.
struct ReportCopy {
    std::uint32_t reportActive = 0;
    std::uint32_t reportAverage = 1;
    std::uint32_t reportInterval = 1;
    std::string reportFilename;
};
ReportCopy reportCopyOf(const AppSettings& settings);

// The Report page confirmed: "Report started" and "Report ended" go to the event log for
// the change; then ReportActive, ReportAverage, ReportInterval and ReportFilename are
// stored in one commit.
void applyReportSettings(AppSettings& settings, RegistryStore& store, EventLog& log,
                         const ReportCopy& page);

}  // namespace velkaro
