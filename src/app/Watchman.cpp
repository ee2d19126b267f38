/*
 * Builds the background workers around shared stores and one dispatcher, and switches rule
 * checking between the single-host evaluator and the fleet. Firings from either go to the
 * dispatcher, while round-robin messages are posted to the view and reach the engine from there.
 * modeMutex_ covers each switch, so that starts and stops of the two do not interleave.
 */
#include "app/Watchman.h"

#include "base/AppSettings.h"
#include "base/TrayNotices.h"
#include "hosts/HostListSelections.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorView.h"
#include "platform/perf/PcpSource.h"
#include "platform/perf/SourceRouter.h"

namespace velkaro {
namespace {

// Each fleet host reads through a PCP source of its own, so no host waits for another's
// answer; this machine (and a host a test or demo routed) reads through the router.
fleet::FleetWatcher::SourceFactory fleetSources(perf::SourceRouter* router) {
    return [router](const std::string& address) -> std::shared_ptr<perf::Source> {
        if (router != nullptr && !router->goesToRemote(address)) {
            // This shared_ptr has no owner, so dropping the last copy does not delete the router.
            return {std::shared_ptr<perf::Source>(), router};  // not owned
        }
        return std::make_shared<perf::PcpSource>();
    };
}

}  // namespace

// Members are initialised in the order of their declaration. The stores and culprits_ must come
// before the dispatcher, and the dispatcher and noTray_ before the workers that are given them.
Watchman::Watchman(Deps deps)
    : d_(deps),
      hosts_(deps.store),
      rules_(deps.store),
      culprits_(deps.source != nullptr
                    ? std::optional<CulpritCollector>(std::in_place, *deps.source, deps.clock)
                    : std::nullopt),
      dispatcher_({deps.state, deps.log, deps.visual, deps.audio,
                   [&settings = deps.settings] { return noticeSettingsFrom(settings); },
                   &mail::sendNotificationMail, mail::SmtpTimeouts{}, collectCulprits(),
                   deps.culpritsKnown}),
      evaluator_({deps.clock, rules_, deps.resolver, deps.state, deps.log, dispatcher_,
                  deps.settings.rules.rulesActive, &deps.settings.rules.recoveryNotice,
                  &deps.engine.history(), &deps.settings.changed}),
      robin_({deps.clock, hosts_, deps.settings.hosts.hostListActive,
              deps.settings.hosts.hostListInterval, deps.state, &deps.settings.changed}),
      website_({deps.clock, deps.settings, deps.state, deps.log}),
      fleet_({deps.clock, deps.settings, hosts_, rules_, deps.resolver, deps.log,
              deps.tray != nullptr ? *deps.tray : noTray_, dispatcher_,
              fleetSources(deps.router)}) {
    d_.engine.setHostListSelections(hostListSelections(hosts_));
}

std::function<Culprits(const std::string&, CulpritMetric, std::stop_token)>
Watchman::collectCulprits() {
    // Without a source the dispatcher gets an empty function.
    if (!culprits_) {
        return {};
    }
    return [this](const std::string& address, CulpritMetric metric, std::stop_token stop) {
        return culprits_->collect(address, metric, std::move(stop));
    };
}

Watchman::~Watchman() {
    stop();
}

void Watchman::start(bool hostList) {
    website_.Start();
    if (hostList) {
        robin_.start(*this);
    }
    // startFleet takes modeMutex_ itself, so it must be called before the lock below. If the fleet
    // is off or refuses to start, the evaluator runs instead.
    if (d_.settings.hosts.fleetActive.load() != 1 || !startFleet()) {
        std::lock_guard lock(modeMutex_);
        evaluator_.start();
    }
}

void Watchman::stop() {
    robin_.stop();
    website_.stop();
    {
        std::lock_guard lock(modeMutex_);
        fleet_.stop();
        evaluator_.stop();
    }
    // The dispatcher stops last, once the evaluator and the fleet can no longer hand it notices.
    dispatcher_.stopAll();
}

void Watchman::requestRulesReload() {
    evaluator_.requestReload();
    fleet_.requestRulesReload();
}

bool Watchman::startFleet() {
    std::lock_guard lock(modeMutex_);
    // The fleet starts first, so a refused start leaves the evaluator running.
    if (!fleet_.start()) {
        return false;
    }
    evaluator_.stop();
    return true;
}

void Watchman::stopFleet() {
    std::lock_guard lock(modeMutex_);
    // Without this check, a stop while no fleet runs would start the evaluator a second time.
    if (!fleet_.running()) {
        return;
    }
    fleet_.stop();
    evaluator_.start();
}

void Watchman::postRoundRobin(RoundRobinMessage kind, int seconds, const std::string& currentText) {
    MonitorEngine& engine = d_.engine;
    // The text is captured by copy, since the caller's string may be gone when the task runs.
    d_.view.post(
        [&engine, kind, seconds, currentText] { engine.onRoundRobin(kind, seconds, currentText); });
}

}  // namespace velkaro
