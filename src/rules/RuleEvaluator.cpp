#include "rules/RuleEvaluator.h"

#include <fmt/format.h>

#include <chrono>

#include "monitor/MonitorState.h"
#include "platform/net/Resolver.h"
#include "platform/time/Clock.h"
#include "records/EventLog.h"
#include "rules/RuleCondition.h"
#include "rules/RuleStore.h"

namespace velkaro {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kPoll{100};
constexpr milliseconds kSecond{1000};
constexpr int kPauseSeconds = 5;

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
    return ruleHostMatches(hostText, address, d_.resolver);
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
        checkCondition(rules_[i]);
    }
    return Step::Next;
}

void RuleEvaluator::checkCondition(RuleEntry& rule) {
    if (d_.state.sampleUpdating.load() == 0) {
        snapshot_ = ruleValuesOf(d_.state.current());
    }
    if (checkRuleCondition(rule, snapshot_, nowSeconds()) == ConditionResult::Exceeded) {
        fire(rule);
    }
}

void RuleEvaluator::fire(RuleEntry& rule) {
    d_.log.write(EventCategory::Condition, "%s %d on %s (%s)",
                 {rule.firedName, static_cast<std::int64_t>(rule.firedValue), d_.state.hostName(),
                  d_.state.hostAddress()});
    d_.dispatcher.dispatch(rule);
    rule.exceedStart = nowSeconds();
}

}  // namespace velkaro
