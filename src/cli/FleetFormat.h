#pragma once

#include <string>

#include "fleet/FleetHostSnapshot.h"

namespace velkaro::cli {

// `watch --fleet`'s line for one host after a step: its state and, once sampled, the
// values of its latest sample; a lost host gives its problem instead.
std::string fleetLine(const fleet::FleetHostSnapshot& host);
// The same as one JSON object: HOST, IP, STATE, the website form field names (CPULOAD ...
// NETTOTAL) with the latest sample's values, UPTIME in seconds and SAMPLES; PROBLEM while
// lost.
std::string fleetJson(const fleet::FleetHostSnapshot& host);

// The closing summary: hosts watched, samples, firings, lost hosts.
std::string fleetSummaryText(const fleet::FleetSummary& summary);
std::string fleetSummaryJson(const fleet::FleetSummary& summary);

}  // namespace velkaro::cli
