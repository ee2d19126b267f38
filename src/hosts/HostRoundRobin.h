#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "monitor/PostedMessages.h"

namespace velkaro {

class Clock;
class HostListStore;
class MonitorState;
class RoundRobinOwner;
class WakeSignal;

// Walks the host list while it is active: tells the owner which address to connect to next
// and counts down the minutes it stays there, one address at a time, ranges expanded. While
// the list is off the thread sleeps until the settings change.
class HostRoundRobin {
public:
    static constexpr std::size_t kCapacity = 25500;

    struct Deps {
        Clock& clock;
        const HostListStore& store;
        const std::atomic<std::uint32_t>& hostListActive;    // HostListActive
        const std::atomic<std::uint32_t>& hostListInterval;  // HostListInterval, minutes
        MonitorState& state;                                 // connectState, currentEntryIndex
        // Notified when the settings took new values (AppSettings::changed): while
        // HostListActive is 0 the thread sleeps until then. Null: only a stop or the hourly
        // look ends that sleep.
        const WakeSignal* settingsChanged = nullptr;
    };

    explicit HostRoundRobin(Deps deps);
    ~HostRoundRobin();
    HostRoundRobin(const HostRoundRobin&) = delete;
    HostRoundRobin& operator=(const HostRoundRobin&) = delete;

    // Starts the thread; called once.
    void start(RoundRobinOwner& owner);
    // Ends the thread; returns when it has ended.
    void stop();

    // The address the owner is to connect to next.
    [[nodiscard]] std::string currentText() const;

private:
    void run(std::stop_token stop);
    void buildPass();
    // One visit of address i; false when stopped.
    bool visit(std::size_t i, std::stop_token stop);
    bool active() const { return d_.hostListActive.load() == 1; }
    void post(RoundRobinMessage kind, int seconds);

    Deps d_;
    RoundRobinOwner* owner_ = nullptr;
    mutable std::mutex textMutex_;
    std::string currentText_;
    std::vector<std::string> addresses_;  // the current pass; only the thread touches them
    std::vector<std::int32_t> entryOf_;
    std::jthread thread_;
};

}  // namespace velkaro
