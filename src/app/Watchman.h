#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/TrayNotices.h"
#include "fleet/FleetWatcher.h"
#include "hosts/HostListStore.h"
#include "hosts/HostRoundRobin.h"
#include "hosts/RoundRobinOwner.h"
#include "monitor/CulpritCollector.h"
#include "notify/NoticeRunners.h"
#include "notify/NotificationDispatcher.h"
#include "rules/RuleEvaluator.h"
#include "rules/RuleStore.h"
#include "web/WebsiteUpdater.h"

namespace velkaro {

class AppSettings;
class Clock;
class EventLog;
class MonitorEngine;
class MonitorState;
class MonitorView;
class RegistryStore;
namespace perf {
class Source;
}
namespace net {
class Resolver;
}
namespace perf {
class SourceRouter;
}

// The workers that run beside the monitoring engine for the whole run: the host-list
// round-robin, the rule evaluator and the dispatcher of their notices, and the website
// update. The desktop program
// and `velkaro-cli watch` build the same set; the round-robin's messages reach the engine
// through the view's own thread, as the window's posted messages do.
class Watchman final : private RoundRobinOwner {
public:
    struct Deps {
        Clock& clock;
        RegistryStore& store;
        AppSettings& settings;
        net::Resolver& resolver;
        MonitorState& state;
        EventLog& log;
        MonitorEngine& engine;
        MonitorView& view;
        VisualNotifier& visual;
        AudioNotifier& audio;
        // Where a firing reads its heaviest processes when its sample did not; null: not read.
        perf::Source* source = nullptr;
        // Told of each firing's heaviest processes once they are known (the command line
        // prints them after the Condition line).
        std::function<void(const RuleEntry& notice)> culpritsKnown = {};
        // Fleet mode's balloons (none without) and the router whose local and scripted
        // hosts it reads through; every other fleet host gets a PCP source of its own.
        TrayNotices* tray = nullptr;
        perf::SourceRouter* router = nullptr;
    };

    explicit Watchman(Deps deps);
    ~Watchman() override;
    Watchman(const Watchman&) = delete;
    Watchman& operator=(const Watchman&) = delete;

    // Starts the rule evaluator, the website update (which itself waits while Active is 0),
    // with `hostList` the round-robin (which itself waits while HostListActive is 0), and
    // fleet mode when FleetActive is 1.
    void start(bool hostList);
    // Stops the round-robin, the evaluator and the notices still running (a mail being
    // sent ends at once, with its Problem event) and waits for them.
    void stop();

    [[nodiscard]] HostListStore& hosts() { return hosts_; }
    // The rules and the global triggers are read again before the evaluator's next pass
    // (and the fleet's next check of each host).
    void requestRulesReload();

    // Fleet mode: every listed host watched at once. While it runs, the connected host's
    // own evaluator rests, since the fleet checks the rules of every listed host; the
    // round-robin and the main window go on as before. False when already running.
    bool startFleet();
    void stopFleet();
    [[nodiscard]] fleet::FleetWatcher& fleet() { return fleet_; }

private:
    std::function<Culprits(const std::string&, CulpritMetric, std::stop_token)> collectCulprits();
    void postRoundRobin(RoundRobinMessage kind, int seconds,
                        const std::string& currentText) override;

    Deps d_;
    HostListStore hosts_;
    RuleStore rules_;
    std::optional<CulpritCollector> culprits_;
    NotificationDispatcher dispatcher_;
    RuleEvaluator evaluator_;
    HostRoundRobin robin_;
    WebsiteUpdater website_;
    NoTray noTray_;  // fleet balloons where the program has no tray
    fleet::FleetWatcher fleet_;
    std::mutex modeMutex_;  // the evaluator's and the fleet's start and stop
};

}  // namespace velkaro
