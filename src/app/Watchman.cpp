#include "app/Watchman.h"

#include "base/AppSettings.h"
#include "hosts/HostListSelections.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorView.h"

namespace velkaro {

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
                  &deps.engine.history()}),
      robin_({deps.clock, hosts_, deps.settings.hosts.hostListActive,
              deps.settings.hosts.hostListInterval, deps.state}),
      website_({deps.clock, deps.settings, deps.state, deps.log}) {
    d_.engine.setHostListSelections(hostListSelections(hosts_));
}

std::function<Culprits(const std::string&, CulpritMetric, std::stop_token)>
Watchman::collectCulprits() {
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
    evaluator_.start();
    website_.Start();
    if (hostList) {
        robin_.start(*this);
    }
}

void Watchman::stop() {
    robin_.stop();
    website_.stop();
    evaluator_.stop();
    dispatcher_.stopAll();
}

void Watchman::postRoundRobin(RoundRobinMessage kind, int seconds, const std::string& currentText) {
    MonitorEngine& engine = d_.engine;
    d_.view.post(
        [&engine, kind, seconds, currentText] { engine.onRoundRobin(kind, seconds, currentText); });
}

}  // namespace velkaro
