#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "base/ResourceModel.h"
#include "monitor/Culprits.h"
#include "platform/time/WakeSignal.h"

namespace velkaro {

enum class ConnectState : int { Ready = 0, Connecting = 1, Failed = 2 };

// A whole copy of the monitor's record, taken under its lock.
struct MonitorSnapshot {
    std::string hostName;
    std::string hostAddress;
    ResourceSample current;
    SampleTotals totals;
    UptimeParts uptime;
    std::string bootDate;
    std::string bootTime;
    bool sampleValid = false;
};

// The one record of the connected host and its latest values. Flags are atomics; texts
// and samples are replaced whole under a short lock, so a reader on another thread never
// sees half of a text or a 64-bit value.
class MonitorState {
public:
    std::atomic<ConnectState> connectState{ConnectState::Ready};
    std::atomic<int> sampleValid{0};
    std::atomic<int> sampleUpdating{0};
    std::atomic<int> hostChanged{0};
    std::atomic<std::int32_t> currentEntryIndex{0};
    // Advanced whenever the connected host is given up (a new connection begins, the host
    // list is switched off), so a watcher can tell a reconnection to the same host from
    // the same connection going on.
    std::atomic<std::uint32_t> connectionNumber{0};
    // The culprit figures the rules may ask for (a bit per CulpritMetric): the sampler reads
    // only these beside the Top 10, since each costs a read per process.
    std::atomic<std::uint32_t> culpritMetricsWanted{0};
    // Notified when a sample becomes valid after none was and when a new connection is
    // marked in hostChanged: the workers that wait for either sleep until then.
    WakeSignal changed;

    // sampleValid = 1, as each sample ends; wakes the waiters only when none was valid.
    void markSampleValid();
    // hostChanged = 1, as a new connection's first sample is announced.
    void markHostChanged();

    void setHost(std::string name, std::string address);
    [[nodiscard]] std::string hostName() const;
    [[nodiscard]] std::string hostAddress() const;

    void setBoot(std::string date, std::string time);
    [[nodiscard]] std::string bootDate() const;
    [[nodiscard]] std::string bootTime() const;

    void setCurrent(const ResourceSample& sample);
    [[nodiscard]] ResourceSample current() const;

    // The per-process figures of the current sample (not read: the Top 10 was off). Set
    // with the sample's values while sampleUpdating is 1.
    void setProcessReadings(ProcessReadings readings);
    // The current values and the per-process figures of the same sample (shared, never
    // changed: each rule check takes them without copying the figures).
    [[nodiscard]] std::pair<ResourceSample, std::shared_ptr<const ProcessReadings>>
    currentWithReadings() const;

    void resetTotals();
    // Asks for the averages to start again (the window, after AverageActive changed).
    // The monitoring thread performs it as its next cycle adds a sample, so the restart
    // never falls between adding a sample and advancing the count.
    void requestTotalsReset() { totalsResetRequested_.store(1); }
    [[nodiscard]] bool totalsResetPending() const { return totalsResetRequested_.load() == 1; }
    void addToTotals(const ResourceSample& sample);
    void advanceTotals();
    [[nodiscard]] SampleTotals totals() const;

    void setUptime(UptimeParts parts);
    [[nodiscard]] UptimeParts uptime() const;

    [[nodiscard]] MonitorSnapshot snapshot() const;

private:
    std::atomic<int> totalsResetRequested_{0};
    mutable std::mutex mutex_;
    std::string hostName_;
    std::string hostAddress_;
    std::string bootDate_;
    std::string bootTime_;
    ResourceSample current_;
    std::shared_ptr<const ProcessReadings> readings_ = std::make_shared<const ProcessReadings>();
    SampleTotals totals_;
    UptimeParts uptime_;
};

}  // namespace velkaro
