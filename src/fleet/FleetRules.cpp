/*
 * Reads the rule list for the whole fleet and checks each host against its own copies of the
 * matching rules. FleetRules::current builds a list once per reload under mutex_ and hands out a
 * shared pointer to it; HostRules::check notices a new generation, adopts the matching rules and
 * then tests them.
 */
#include "fleet/FleetRules.h"

#include "hosts/HostRange.h"
#include "platform/net/Resolver.h"
#include "rules/RuleStore.h"

namespace velkaro::fleet {

std::shared_ptr<const RuleList> FleetRules::current() {
    std::lock_guard lock(mutex_);
    // The flag is cleared before the read, so a reload asked for during it is done by the next
    // call.
    if (reloadRequested_.exchange(false) || !list_) {
        auto list = std::make_shared<RuleList>();
        list->generation = ++generation_;
        for (RuleEntry& rule : store_.readEffectiveRules(store_.readCount())) {
            if (rule.Host.empty()) {
                break;  // the list ends at its first empty host, as for the evaluator
            }
            std::string text = rule.Host;
            if (!isRangeText(text)) {
                // A name that does not resolve now matches no host until the next reload.
                text = resolver_.resolve(rule.Host).value_or(std::string());
            }
            // Pushed also when empty: adopt pairs hostTexts and rules by index.
            list->hostTexts.push_back(std::move(text));
            list->rules.push_back(std::move(rule));
        }
        list_ = std::move(list);
    }
    return list_;
}

void HostRules::adopt(const RuleList& list, const std::string& address, std::int64_t now,
                      net::Resolver& resolver) {
    rules_.clear();
    for (std::size_t i = 0; i < list.rules.size(); ++i) {
        const std::string& text = list.hostTexts[i];
        if (!text.empty() && ruleHostMatches(text, address, resolver)) {
            rules_.push_back(list.rules[i]);
            rules_.back().exceedStart = now;
        }
    }
    generation_ = list.generation;
    address_ = address;
}

void HostRules::restart(std::int64_t now) {
    for (RuleEntry& rule : rules_) {
        rule.exceedStart = now;
    }
}

HostRules::Outcome HostRules::check(const RuleList& list, const std::string& address,
                                    const RuleValues& values, std::int64_t now,
                                    net::Resolver& resolver) {
    // Generations count from 1 and generation_ starts at 0, so the first check adopts.
    if (list.generation != generation_ || address != address_) {
        adopt(list, address, now, resolver);
    }
    Outcome outcome;
    outcome.anyMatch = !rules_.empty();
    for (RuleEntry& rule : rules_) {
        const ConditionResult result = checkRuleCondition(rule, values, now);
        if (result == ConditionResult::Below) {
            continue;
        }
        outcome.anyAbove = true;
        if (result == ConditionResult::Exceeded) {
            // Copied before the restart, so the fired copy keeps the exceedStart it fired with.
            outcome.fired.push_back(rule);
            rule.exceedStart = now;
        }
    }
    return outcome;
}

}  // namespace velkaro::fleet
