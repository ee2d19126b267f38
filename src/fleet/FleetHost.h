#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "fleet/FleetHostSnapshot.h"
#include "fleet/FleetRules.h"
#include "fleet/FleetWatcher.h"
#include "fleet/HostCounters.h"
#include "platform/time/Clock.h"

namespace velkaro::fleet {

class FleetNotices;
class SubscriberList;

// What every host of one run shares.
struct FleetShared {
    Clock& clock;
    const AppSettings& settings;
    net::Resolver& resolver;
    EventLog& log;
    TrayNotices& tray;
    FleetRules& rules;
    FleetNotices& notices;
    const SubscriberList& subscribers;
    const FleetWatcher::SourceFactory& makeSource;
    FleetWatcher::Options options;
};

// One host of the fleet and its cycle, one step at a time: connect (resolve, source,
// counters, first collection), then one collection per QueryInterval, each giving a sample
// that is checked against the host's rules. A failure makes the host lost: its Problem
// event is written once, a balloon shown at most once an hour, and it is tried again after
// a back-off that doubles up to a bound. Only the worker running its step touches its
// cycle; its snapshot is read by anyone.
class FleetHost {
public:
    FleetHost(FleetShared& shared, std::size_t index, std::int32_t entryIndex,
              std::string listText);
    ~FleetHost();
    FleetHost(const FleetHost&) = delete;
    FleetHost& operator=(const FleetHost&) = delete;

    // One step, due at `due`; returns when the next one is due.
    Clock::SteadyTime step(Clock::SteadyTime due, std::stop_token stop);
    [[nodiscard]] FleetHostSnapshot snapshot() const;

private:
    Clock::SteadyTime connect(Clock::SteadyTime now, const std::stop_token& stop);
    Clock::SteadyTime sample(Clock::SteadyTime due, Clock::SteadyTime now,
                             const std::stop_token& stop);
    // Marks the host lost with `event` (a format with the host's name and address) and
    // returns when it is to be tried again.
    Clock::SteadyTime lose(const char* event, Clock::SteadyTime now, const std::stop_token& stop);
    void checkRules(const ResourceSample& values, Clock::SteadyTime now);
    void publish();
    [[nodiscard]] std::chrono::milliseconds interval() const;
    [[nodiscard]] std::int64_t steadySeconds(Clock::SteadyTime t) const;

    FleetShared& s_;
    // The cycle, the stepping worker's own.
    std::string name_;
    std::string address_;
    std::shared_ptr<perf::Source> source_;
    std::unique_ptr<HostCounters> counters_;
    bool connected_ = false;
    bool everLost_ = false;
    bool lostNoted_ = false;  // the current loss has its event
    std::chrono::seconds retry_{0};
    std::optional<Clock::SteadyTime> lastBalloon_;
    HostRules rules_;
    // What others read.
    mutable std::mutex mutex_;
    FleetHostSnapshot snap_;
};

}  // namespace velkaro::fleet
