#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "monitor/MonitorState.h"
#include "monitor/MonitorView.h"

namespace velkaro::cli {

// One presented sample as a line of text for people. Here and in the Top 10 text, names
// from the host show their control characters as "?".
std::string sampleLine(const std::string& host, const std::string& address,
                       const SamplePresentation& shown);

// One presented sample as one JSON object: the website form field names (CPULOAD ...
// NETTOTAL) with the values the window shows (current or averages), HOST, IP and UPTIME
// in seconds.
std::string sampleJson(const MonitorSnapshot& snapshot, bool averages);

// One presented sample as a row of comma-separated values for a spreadsheet (RFC 4180):
// the local time ("2026-12-19 15:04:05"), host, address, the twelve values the History
// window draws (current or averages, as for JSON) and the uptime in seconds. The header
// names the columns as the report file does.
std::string sampleCsvHeader();
std::string sampleCsvRow(const std::string& localTime, const MonitorSnapshot& snapshot,
                         bool averages);
// "2026-12-19 15:04:05" in this computer's time zone.
std::string csvTime(std::chrono::system_clock::time_point at);

// The Top 10 as text rows or as {"metric": ..., "processes": [{"name": ..., "value": ...}]}.
std::string top10Text(const std::string& metric,
                      const std::vector<std::pair<std::string, std::int64_t>>& rows);
std::string top10Json(const std::string& metric,
                      const std::vector<std::pair<std::string, std::int64_t>>& rows);

// The instances of each box by the option that chooses them ("cpu", "disk", "net"): text
// lines "cpu   All", or one JSON object {"cpu": ["0", "1", "All"], ...}.
using InstanceLists = std::vector<std::pair<std::string, std::vector<std::string>>>;
std::string instancesText(const InstanceLists& lists);
std::string instancesJson(const InstanceLists& lists);

}  // namespace velkaro::cli
