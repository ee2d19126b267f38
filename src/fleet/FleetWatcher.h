#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fleet/FleetHostSnapshot.h"

namespace velkaro {

class AppSettings;
class Clock;
class EventLog;
class HostListStore;
class NotificationDispatcher;
class RuleStore;
class TrayNotices;
namespace net {
class Resolver;
}
namespace perf {
class Source;
}

namespace fleet {

class FleetRun;
class SubscriberList;

// Fleet mode: every host of the host list (ranges expanded) watched at once, each with a
// source (a PCP context) of its own and its own sample cycle at QueryInterval, one
// collection per interval, on a bounded pool of workers. Each host's samples are checked
// against the rules that match it, with each (rule, host) pair's exceed time on the
// steady clock, and fired rules go to the dispatcher carrying their own host. A lost host
// is retried with back-off; its Problem events go to the log and at most one balloon per
// host per hour to the tray, never a message box.
//
// One watcher holds at most kMaxContexts hosts: libpcp waits with select() and cannot use
// a socket numbered 1024 or above. Hosts listed beyond are left out (a Problem event says
// so); split the list across watchers, or read the hosts through pmproxy.
class FleetWatcher {
public:
    static constexpr std::size_t kMaxContexts = 900;

    // The source for one host's address, made when the host first connects and kept for
    // the run; each host gets its own, so a slow host holds up no other.
    using SourceFactory = std::function<std::shared_ptr<perf::Source>(const std::string& address)>;
    using Subscriber = std::function<void(const FleetHostSnapshot&)>;

    struct Options {
        std::size_t workers = 0;                // 0: one per 8 hosts, at least 4, at most 32
        std::chrono::seconds firstRetry{5};     // back-off after a loss, doubled each time
        std::chrono::seconds lastRetry{300};    // up to this
        std::chrono::minutes balloonEvery{60};  // per host
    };

    struct Deps {
        Clock& clock;
        const AppSettings& settings;  // QueryInterval, RulesActive, BalloonTipsActive
        const HostListStore& hosts;
        const RuleStore& rules;
        net::Resolver& resolver;
        EventLog& log;
        TrayNotices& tray;
        NotificationDispatcher& dispatcher;
        SourceFactory makeSource;
        Options options = {};
    };

    explicit FleetWatcher(Deps deps);
    ~FleetWatcher();  // stops
    FleetWatcher(const FleetWatcher&) = delete;
    FleetWatcher& operator=(const FleetWatcher&) = delete;

    // Reads the host list and the rules and starts watching; false when already running.
    // A list changed later is read at the next start.
    bool start();
    // Stops every host's cycle and waits for the workers; a call into a source that
    // outlasts the stop is left to finish on its own thread.
    void stop();
    [[nodiscard]] bool running() const { return running_.load(); }

    // The rules and triggers are read again before the next check of each host.
    void requestRulesReload();

    // Every watched host, in list order (empty while stopped, the last run's hosts after).
    [[nodiscard]] std::vector<FleetHostSnapshot> hosts() const;
    [[nodiscard]] FleetSummary summary() const;

    // `subscriber` is called with a host's snapshot after each of its steps (a sample, a
    // loss, a return, a firing) on the worker that made it, never two at a time for one
    // host; it must not block or call stop(). Returns an id for unsubscribe, which
    // returns once no call of that subscriber is running.
    int subscribe(Subscriber subscriber);
    void unsubscribe(int id);

private:
    Deps d_;
    std::atomic<bool> running_{false};
    std::unique_ptr<SubscriberList> subscribers_;  // outlives the runs
    std::mutex controlMutex_;                      // one start or stop at a time
    mutable std::mutex runMutex_;                  // run_ itself, not held while joining
    std::unique_ptr<FleetRun> run_;
    std::size_t leftOut_ = 0;
};

}  // namespace fleet
}  // namespace velkaro
