#include "rules/RuleEvaluator.h"

#include <fmt/format.h>

#include <chrono>

#include "hosts/HostRange.h"
#include "monitor/MonitorState.h"
#include "monitor/SampleHistory.h"
#include "platform/net/Resolver.h"
#include "platform/time/Clock.h"
#include "records/EventLog.h"
#include "rules/RuleResources.h"
#include "rules/RuleStore.h"

namespace velkaro {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kPoll{100};
constexpr milliseconds kSecond{1000};
constexpr int kPauseSeconds = 5;

bool watches(const RuleEntry& rule, ResourceGroup group) {
    switch (group) {
        case ResourceGroup::Cpu:
            return rule.ConditionCpu != 0;
        case ResourceGroup::Memory:
            return rule.ConditionMemory != 0;
        case ResourceGroup::Disk:
            return rule.ConditionDisk != 0;
        case ResourceGroup::Network:
            return rule.ConditionNetwork != 0;
    }
    return false;
}

}  // namespace

RuleEvaluator::RuleEvaluator(Deps deps) : d_(deps) {}

RuleEvaluator::~RuleEvaluator() {
    stop();
}

void RuleEvaluator::start() {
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

void RuleEvaluator::reload() {
    rules_ = d_.store.readEffectiveRules(d_.store.readCount());
    const std::int64_t now = nowSeconds();
    for (RuleEntry& rule : rules_) {
        rule.exceedStart = now;
    }
    reloadRequested_.store(0);
}

void RuleEvaluator::run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        if (reloadRequested_.load() != 0) {
            reload();
        }
        while (!active()) {
            if (!d_.clock.sleepFor(kPoll, stop)) {
                return;
            }
        }
        while (d_.state.sampleValid.load() != 1 && active()) {
            if (!d_.clock.sleepFor(kPoll, stop)) {
                return;
            }
        }
        if (d_.state.sampleValid.load() == 1) {
            pass();
        }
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

void RuleEvaluator::pass() {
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
        if (!active() || reloadRequested_.load() != 0) {
            return;
        }
        if (evaluate(i) == Step::EndOfList) {
            return;
        }
        if (d_.state.sampleValid.load() == 0) {
            return;
        }
    }
}

bool RuleEvaluator::matches(const std::string& hostText, const std::string& address) {
    if (isRangeText(hostText)) {
        const auto range = parseRange(hostText);
        if (!range) {
            return false;
        }
        for (std::uint32_t n = range->first; n <= range->last; ++n) {
            if (fmt::format("{}.{}", range->prefix, n) == address) {
                return true;
            }
        }
        return false;
    }
    const auto resolved = d_.resolver.resolve(hostText);
    if (!resolved) {
        return false;
    }
    resolvedAddress_ = *resolved;
    return resolvedAddress_ == address;
}

RuleEvaluator::Step RuleEvaluator::evaluate(std::size_t i) {
    const std::string host = d_.store.readListHost(i);
    if (host.empty()) {
        return Step::EndOfList;
    }
    if (!matches(host, d_.state.hostAddress())) {
        return Step::Next;
    }
    // A listed rule beyond the loaded ones (the list changed without a reload) has no
    // data and never fires.
    if (i < rules_.size()) {
        noteWatched(rules_[i]);
        checkCondition(rules_[i]);
    }
    return Step::Next;
}

void RuleEvaluator::noteWatched(const RuleEntry& rule) {
    if (d_.history == nullptr) {
        return;
    }
    for (ResourceKind kind : kAllResources) {
        if (watches(rule, groupOf(kind))) {
            watched_.push_back(HistoryTrigger{kind, rule.triggers[kind], rule.Name});
        }
    }
}

void RuleEvaluator::checkCondition(RuleEntry& rule) {
    const std::int64_t now = nowSeconds();
    if (d_.state.sampleUpdating.load() == 0) {
        const ResourceSample sample = d_.state.current();
        for (ResourceKind kind : kAllResources) {
            snapshot_[indexOf(kind)] = static_cast<std::uint32_t>(sample.value32(kind));
        }
    }
    for (ResourceKind kind : kAllResources) {
        if (!watches(rule, groupOf(kind))) {
            continue;
        }
        const std::uint32_t value = snapshot_[indexOf(kind)];
        if (value > rule.triggers[kind]) {
            rule.firedName = std::string(ruleResourceName(kind));
            rule.firedValue = value;
            rule.firedTrigger = rule.triggers[kind];
            if (now - rule.exceedStart > static_cast<std::int64_t>(rule.ExceedValue)) {
                fire(rule);
            }
            return;
        }
    }
    rule.exceedStart = now;
}

void RuleEvaluator::fire(RuleEntry& rule) {
    d_.log.write(EventCategory::Condition, "%s %d on %s (%s)",
                 {rule.firedName, static_cast<std::int64_t>(rule.firedValue), d_.state.hostName(),
                  d_.state.hostAddress()});
    if (d_.history != nullptr) {
        for (ResourceKind kind : kAllResources) {
            if (ruleResourceName(kind) == rule.firedName) {
                d_.history->recordFiring(d_.state.hostAddress(), d_.clock.steadyNow(),
                                         d_.clock.wallNow(), kind, rule.Name);
                break;
            }
        }
    }
    d_.dispatcher.dispatch(rule);
    rule.exceedStart = nowSeconds();
}

}  // namespace velkaro
