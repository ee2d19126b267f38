/*
 * Decides whether a rule applies to an address and whether a set of sample values is above its
 * triggers. The caller matches the host first, then passes values made by ruleValuesOf to
 * checkRuleCondition, which keeps its timing in the rule's own exceedStart between calls.
 */
#include "rules/RuleCondition.h"

#include <string_view>

#include "hosts/HostRange.h"
#include "platform/net/Resolver.h"
#include "rules/RuleResources.h"

namespace velkaro {
namespace {

// Whether "prefix.N" equals `address` for some N of the range: the same answer as
// formatting every address of the range, without doing so. N is written in decimal
// without leading zeros, so `address` must end in exactly that form.
bool rangeHolds(const HostRange& range, std::string_view address) {
    if (address.size() <= range.prefix.size() + 1 || !address.starts_with(range.prefix) ||
        address[range.prefix.size()] != '.') {
        return false;
    }
    const std::string_view digits = address.substr(range.prefix.size() + 1);
    // Ten digits are enough for any 32-bit number and cannot overflow the 64-bit n. "0" is
    // accepted, "07" is not.
    if (digits.size() > 10 || (digits.size() > 1 && digits.front() == '0')) {
        return false;
    }
    std::uint64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n >= range.first && n <= range.last;
}

}  // namespace

bool ruleWatches(const RuleEntry& rule, ResourceGroup group) {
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

RuleValues ruleValuesOf(const ResourceSample& sample) {
    RuleValues values{};
    for (ResourceKind kind : kAllResources) {
        values[indexOf(kind)] = static_cast<std::uint32_t>(sample.value32(kind));
    }
    return values;
}

ConditionResult checkRuleCondition(RuleEntry& rule, const RuleValues& values, std::int64_t now) {
    for (ResourceKind kind : kAllResources) {
        if (!ruleWatches(rule, groupOf(kind))) {
            continue;
        }
        const std::uint32_t value = values[indexOf(kind)];
        // Equal to the trigger is not above it. The fired fields are set for Above as well, so
        // they alone do not show that the rule fired.
        if (value > rule.triggers[kind]) {
            rule.firedName = std::string(ruleResourceName(kind));
            rule.firedValue = value;
            rule.firedTrigger = rule.triggers[kind];
            // With exceedStart 100 and ExceedValue 15, second 115 still gives Above and second 116
            // gives Exceeded.
            return now - rule.exceedStart > static_cast<std::int64_t>(rule.ExceedValue)
                       ? ConditionResult::Exceeded
                       : ConditionResult::Above;
        }
    }
    // One start time serves all watched resources, so it moves only when none is above its
    // trigger; if memory takes over from CPU, the time runs on.
    rule.exceedStart = now;
    return ConditionResult::Below;
}

bool ruleHostMatches(const std::string& hostText, const std::string& address,
                     net::Resolver& resolver) {
    if (isRangeText(hostText)) {
        const auto range = parseRange(hostText);
        return range && rangeHolds(*range, address);
    }
    // A name that cannot be resolved counts as no match.
    const auto resolved = resolver.resolve(hostText);
    return resolved && *resolved == address;
}

}  // namespace velkaro
