#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ResourceModel.h"
#include "platform/time/Clock.h"

namespace velkaro::fleet {

// Where a watched host stands, as the Fleet window and `watch --fleet` show it.
enum class FleetHostState {
    Connecting,    // not sampled yet (first connection under way)
    Ok,            // sampled, nothing above a trigger
    AboveTrigger,  // a resource of a matching rule is above its trigger, not yet long enough
    Fired,         // a rule fired; stays so until a sample with nothing above a trigger
    Lost,          // unreachable; retried with back-off
};

// "connecting", "ok", "above a trigger", "fired", "lost".
std::string_view stateText(FleetHostState state);

// One host of the fleet as it was after its latest step, copied whole: subscribers and
// readers on any thread get their own copy.
struct FleetHostSnapshot {
    std::size_t index = 0;         // position in the expanded host list; stable for a run
    std::int32_t entryIndex = -1;  // the host-list entry it came from
    std::string listText;          // the address as the expanded list gives it
    std::string hostName;          // the resolved name (or the list text)
    std::string address;           // the resolved address; empty until resolved
    FleetHostState state = FleetHostState::Connecting;
    bool sampleValid = false;
    ResourceSample current;  // latest sample (valid when sampleValid)
    UptimeParts uptime;
    std::string bootDate;  // texts as the main window shows them; empty when unknown
    std::string bootTime;
    std::uint64_t samples = 0;       // samples taken this run
    std::uint64_t firings = 0;       // rules fired for this host this run
    std::uint64_t losses = 0;        // times the host was lost this run
    Clock::SteadyTime lastSample{};  // steady time of the latest sample
    std::string problem;             // the last problem's text while lost; empty otherwise
};

// What a run of the fleet did, for `watch --fleet`'s closing summary.
struct FleetSummary {
    std::size_t hostsWatched = 0;
    std::size_t hostsLeftOut = 0;  // listed beyond the per-watcher bound (kMaxContexts)
    std::uint64_t samples = 0;
    std::uint64_t firings = 0;
    std::size_t lostHosts = 0;  // hosts lost at least once
};

}  // namespace velkaro::fleet
