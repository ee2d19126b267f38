/*
 * Stores what the monitoring thread learns about the host and hands out copies to other threads.
 * Texts, samples and totals share one mutex, held just for the copy or update, while flags are
 * atomics outside it. Within a cycle a sample is added to the totals first and the count is
 * advanced in a separate call.
 */
#include "monitor/MonitorState.h"

namespace velkaro {

void MonitorState::markSampleValid() {
    // The exchange tells whether a valid sample was already there, so repeated samples do not wake
    // the waiters again.
    if (sampleValid.exchange(1) != 1) {
        changed.notify();
    }
}

void MonitorState::markHostChanged() {
    // Stored before notifying, so a woken waiter finds the flag set.
    hostChanged.store(1);
    changed.notify();
}

void MonitorState::setHost(std::string name, std::string address) {
    std::lock_guard lock(mutex_);
    hostName_ = std::move(name);
    hostAddress_ = std::move(address);
}

std::string MonitorState::hostName() const {
    std::lock_guard lock(mutex_);
    return hostName_;
}

std::string MonitorState::hostAddress() const {
    std::lock_guard lock(mutex_);
    return hostAddress_;
}

void MonitorState::setBoot(std::string date, std::string time) {
    std::lock_guard lock(mutex_);
    bootDate_ = std::move(date);
    bootTime_ = std::move(time);
}

std::string MonitorState::bootDate() const {
    std::lock_guard lock(mutex_);
    return bootDate_;
}

std::string MonitorState::bootTime() const {
    std::lock_guard lock(mutex_);
    return bootTime_;
}

void MonitorState::setCurrent(const ResourceSample& sample) {
    std::lock_guard lock(mutex_);
    current_ = sample;
}

ResourceSample MonitorState::current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

void MonitorState::setProcessReadings(ProcessReadings readings) {
    // Built before locking to keep the lock short; readers holding the previous readings keep them
    // alive through their own pointer.
    auto shared = std::make_shared<const ProcessReadings>(std::move(readings));
    std::lock_guard lock(mutex_);
    readings_ = std::move(shared);
}

std::pair<ResourceSample, std::shared_ptr<const ProcessReadings>>
MonitorState::currentWithReadings() const {
    std::lock_guard lock(mutex_);
    return {current_, readings_};
}

void MonitorState::resetTotals() {
    std::lock_guard lock(mutex_);
    totals_.reset();
}

void MonitorState::addToTotals(const ResourceSample& sample) {
    std::lock_guard lock(mutex_);
    // Takes the request and clears it in one step. The reset comes before the add, so this sample
    // is the first of the new averages.
    if (totalsResetRequested_.exchange(0) == 1) {
        totals_.reset();
    }
    totals_.add(sample);
}

void MonitorState::advanceTotals() {
    std::lock_guard lock(mutex_);
    totals_.advance();
}

SampleTotals MonitorState::totals() const {
    std::lock_guard lock(mutex_);
    return totals_;
}

void MonitorState::setUptime(UptimeParts parts) {
    std::lock_guard lock(mutex_);
    uptime_ = parts;
}

UptimeParts MonitorState::uptime() const {
    std::lock_guard lock(mutex_);
    return uptime_;
}

MonitorSnapshot MonitorState::snapshot() const {
    std::lock_guard lock(mutex_);
    MonitorSnapshot s;
    s.hostName = hostName_;
    s.hostAddress = hostAddress_;
    s.current = current_;
    s.totals = totals_;
    s.uptime = uptime_;
    s.bootDate = bootDate_;
    s.bootTime = bootTime_;
    s.sampleValid = sampleValid.load() != 0;
    return s;
}

}  // namespace velkaro
