/*
 * Runs a background thread that, while the rules are on and a sample is valid, walks the listed
 * rules about every five seconds. A pass first brings rules_ and listHosts_ in step with the
 * store, then matches each listed host, checks the rule's condition, dispatches a firing and
 * reports the outcome to recovery_. Position i ties a rule to its listed host, so both vectors are
 * replaced together. Other threads ask for a reload through the atomic reloadRequested_; the pass
 * state has no lock and belongs to the thread making the passes.
 */
#include "rules/RuleEvaluator.h"

#include <chrono>
#include <string_view>
#include <tuple>

#include "monitor/MonitorState.h"
#include "monitor/SampleHistory.h"
#include "platform/net/Resolver.h"
#include "platform/time/Clock.h"
#include "platform/time/WakeWait.h"
#include "records/EventLog.h"
#include "rules/RuleCondition.h"
#include "rules/RuleResources.h"
#include "rules/RuleStore.h"

namespace velkaro {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kSecond{1000};
constexpr int kPauseSeconds = 5;

// The culprit figures a firing of the rule may name; the sampler reads them with the Top 10.
std::uint32_t culpritMetricsOf(const RuleEntry& rule) {
    std::uint32_t bits = 0;
    for (ResourceGroup group :
         {ResourceGroup::Cpu, ResourceGroup::Memory, ResourceGroup::Disk, ResourceGroup::Network}) {
        if (ruleWatches(rule, group)) {
            bits |= bitOf(culpritMetricFor(group));
        }
    }
    return bits;
}

// The stored values of a rule, its listed host included; not its run-time fields.
bool sameStoredRule(const RuleEntry& a, const std::string& hostA, const RuleEntry& b,
                    const std::string& hostB) {
    // The triggers compared are the effective ones, so a change of the global values also restarts
    // each rule that has no local triggers. A new stored field must be added here, or a change to
    // it would be missed.
    auto stored = [](const RuleEntry& r) {
        return std::tie(r.Name, r.Host, r.ConditionCpu, r.ConditionDisk, r.ConditionMemory,
                        r.ConditionNetwork, r.ExceedValue, r.LocalTriggers, r.triggers,
                        r.ActionVisual, r.ActionAudio, r.ActionEmail, r.EmailAddress);
    };
    return hostA == hostB && stored(a) == stored(b);
}

// The resource whose value made the rule fire, found by the name the check gave it.
ResourceKind firedKind(const RuleEntry& rule) {
    // This search relies on ruleResourceName giving every kind a different text.
    for (ResourceKind kind : kAllResources) {
        if (ruleResourceName(kind) == rule.firedName) {
            return kind;
        }
    }
    return ResourceKind::CpuLoad;
}

}  // namespace

RuleEvaluator::RuleEvaluator(Deps deps)
    : d_(deps), recovery_({deps.log, deps.dispatcher, deps.recoveryNotice}) {}

RuleEvaluator::~RuleEvaluator() {
    stop();
}

void RuleEvaluator::start() {
    // After stop() has joined the thread it is no longer joinable, so the evaluator can be started
    // again; a second start() while it runs does nothing.
    if (!thread_.joinable()) {
        thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    }
}

void RuleEvaluator::stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

std::int64_t RuleEvaluator::nowSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(d_.clock.steadyNow().time_since_epoch())
        .count();
}

void RuleEvaluator::reload(Timing timing) {
    if (timing == Timing::Restart) {
        // Cleared before the store is read, so a request that arrives during the read stays set
        // and causes another reload.
        reloadRequested_.store(0);
    }
    // The version first: a change while reading makes the next pass read again.
    loadedVersion_ = d_.store.contentVersion();
    std::vector<std::string> hosts = d_.store.readListHosts();
    // At most kMaxRules rules come back, never more than there are hosts, which keeps hosts[i] in
    // range below.
    std::vector<RuleEntry> rules = d_.store.readEffectiveRules(hosts.size());
    const std::int64_t now = nowSeconds();
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const bool keep = timing == Timing::KeepUnchanged && i < rules_.size() &&
                          i < listHosts_.size() &&
                          sameStoredRule(rules_[i], listHosts_[i], rules[i], hosts[i]);
        if (keep) {
            // Moving the old entry over carries its exceedStart and fired fields along, so an
            // unrelated change of the file does not reset a time already running. Rules are
            // compared by position: one that shifts to another index starts again unless its new
            // neighbour is identical.
            rules[i] = std::move(rules_[i]);
        } else {
            rules[i].exceedStart = now;
        }
    }
    rules_ = std::move(rules);
    listHosts_ = std::move(hosts);
}

void RuleEvaluator::followFile() {
    if (d_.store.contentVersion() != loadedVersion_) {
        reload(Timing::KeepUnchanged);
    }
}

void RuleEvaluator::runPass() {
    if (reloadRequested_.load() != 0) {
        reload(Timing::Restart);
    }
    pass();
}

void RuleEvaluator::run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        if (reloadRequested_.load() != 0) {
            reload(Timing::Restart);
        }
        if (!restWhileOff(stop) || !waitForSample(stop)) {
            return;
        }
        // The wait also ends when the rules are switched off, so a valid sample has to be
        // confirmed here.
        if (d_.state.sampleValid.load() == 1) {
            pass();
        }
        // Sleeping in one-second steps lets a switch-off or a requested reload cut the pause short
        // within about a second instead of after five.
        for (int second = 0; second < kPauseSeconds; ++second) {
            if (!active() || reloadRequested_.load() != 0) {
                break;
            }
            if (!d_.clock.sleepFor(kSecond, stop)) {
                return;
            }
        }
    }
}

// Sleeps while RulesActive is 0; false on a stop.
bool RuleEvaluator::restWhileOff(const std::stop_token& stop) {
    return sleepUntil(d_.clock, stop, {d_.settingsChanged}, [this] { return active(); });
}

// Sleeps until a sample is valid or the rules are switched off; false on a stop.
bool RuleEvaluator::waitForSample(const std::stop_token& stop) {
    return sleepUntil(d_.clock, stop, {&d_.state.changed, d_.settingsChanged},
                      [this] { return d_.state.sampleValid.load() == 1 || !active(); });
}

void RuleEvaluator::pass() {
    followFile();
    // Host matches are judged afresh in each pass, so a name that resolves to a new address is
    // noticed by the next one.
    passMatches_.clear();
    watched_.clear();
    const std::string address = d_.state.hostAddress();
    passRules();
    if (d_.history != nullptr) {
        d_.history->setActiveTriggers(address, std::move(watched_));
    }
    watched_.clear();
}

void RuleEvaluator::passRules() {
    for (std::size_t i = 0; i < RuleStore::kMaxRules; ++i) {
        // Checked before every rule, so that a switch-off or a requested reload ends the pass
        // before another outdated rule can fire.
        if (!active() || reloadRequested_.load() != 0) {
            return;
        }
        if (evaluate(i) == Step::EndOfList) {
            return;
        }
        // The sample can become invalid in the middle of a pass; the remaining rules then wait for
        // a later one.
        if (d_.state.sampleValid.load() == 0) {
            return;
        }
    }
}

bool RuleEvaluator::matches(const std::string& hostText, const std::string& address) {
    return ruleHostMatches(hostText, address, d_.resolver);
}

bool RuleEvaluator::matchesThisPass(const std::string& hostText, const std::string& address) {
    if (address != passAddress_) {
        passMatches_.clear();  // connected elsewhere meanwhile: judge again
        passAddress_ = address;
    }
    // The false is a placeholder that matches() replaces for a new text. Twenty rules on one host
    // name thus cost a single lookup per pass, and a failed lookup is remembered too.
    auto [it, added] = passMatches_.try_emplace(hostText, false);
    if (added) {
        it->second = matches(hostText, address);
    }
    return it->second;
}

RuleEvaluator::Step RuleEvaluator::evaluate(std::size_t i) {
    if (i >= listHosts_.size()) {
        return Step::EndOfList;
    }
    if (!matchesThisPass(listHosts_[i], d_.state.hostAddress())) {
        return Step::Next;
    }
    // A listed rule beyond the loaded ones (the list changed without a reload) has no
    // data and never fires.
    if (i < rules_.size()) {
        noteWatched(rules_[i]);
        const RecoveryWatch::Seen seen = checkCondition(rules_[i]);
        recovery_.observe(
            i, rules_[i], seen,
            {d_.state.hostName(), d_.state.hostAddress(), d_.state.connectionNumber.load()},
            nowSeconds());
    }
    return Step::Next;
}

void RuleEvaluator::noteWatched(const RuleEntry& rule) {
    if (d_.history == nullptr) {
        return;
    }
    for (ResourceKind kind : kAllResources) {
        if (ruleWatches(rule, groupOf(kind))) {
            watched_.push_back(HistoryTrigger{kind, rule.triggers[kind], rule.Name});
        }
    }
}

RecoveryWatch::Seen RuleEvaluator::checkCondition(RuleEntry& rule) {
    // Asked for on every check, not just on a firing, so that the figures can already be in the
    // sample when the rule fires. The OR leaves bits set for other rules in place.
    d_.state.culpritMetricsWanted.fetch_or(culpritMetricsOf(rule));
    // While the sampler is updating, the previous values stay in use. snapshot_ and readings_ are
    // replaced together, so the culprits belong to the sample that was compared.
    if (d_.state.sampleUpdating.load() == 0) {
        auto [sample, readings] = d_.state.currentWithReadings();
        readings_ = std::move(readings);
        snapshot_ = ruleValuesOf(sample);
    }
    switch (checkRuleCondition(rule, snapshot_, nowSeconds())) {
        case ConditionResult::Exceeded:
            // Filled in before fire(), which hands the rule to the dispatcher.
            rule.culprits = culpritsFrom(*readings_, groupOf(firedKind(rule)));
            fire(rule);
            return RecoveryWatch::Seen::Fired;
        case ConditionResult::Above:
            return RecoveryWatch::Seen::Exceeding;
        case ConditionResult::Below:
            break;
    }
    return RecoveryWatch::Seen::Below;
}

void RuleEvaluator::fire(RuleEntry& rule) {
    d_.log.write(EventCategory::Condition, "%s %d on %s (%s)",
                 {rule.firedName, static_cast<std::int64_t>(rule.firedValue), d_.state.hostName(),
                  d_.state.hostAddress()});
    if (d_.history != nullptr) {
        // If no name matches, nothing is recorded, whereas firedKind falls back to CpuLoad.
        for (ResourceKind kind : kAllResources) {
            if (ruleResourceName(kind) == rule.firedName) {
                d_.history->recordFiring(d_.state.hostAddress(), d_.clock.steadyNow(),
                                         d_.clock.wallNow(), kind, rule.Name);
                break;
            }
        }
    }
    d_.dispatcher.dispatch(rule);
    // Without this restart the rule would fire in every pass while the resource stays high. With
    // ExceedValue 60 it fires again once more than 60 seconds have passed since the dispatch
    // returned.
    rule.exceedStart = nowSeconds();
}

}  // namespace velkaro
