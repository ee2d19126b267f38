#include "rules/RuleCondition.h"

#include <fmt/format.h>

#include "hosts/HostRange.h"
#include "platform/net/Resolver.h"
#include "rules/RuleResources.h"

namespace velkaro {
namespace {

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

RuleValues ruleValuesOf(const ResourceSample& sample) {
    RuleValues values{};
    for (ResourceKind kind : kAllResources) {
        values[indexOf(kind)] = static_cast<std::uint32_t>(sample.value32(kind));
    }
    return values;
}

ConditionResult checkRuleCondition(RuleEntry& rule, const RuleValues& values, std::int64_t now) {
    for (ResourceKind kind : kAllResources) {
        if (!watches(rule, groupOf(kind))) {
            continue;
        }
        const std::uint32_t value = values[indexOf(kind)];
        if (value > rule.triggers[kind]) {
            rule.firedName = std::string(ruleResourceName(kind));
            rule.firedValue = value;
            rule.firedTrigger = rule.triggers[kind];
            return now - rule.exceedStart > static_cast<std::int64_t>(rule.ExceedValue)
                       ? ConditionResult::Exceeded
                       : ConditionResult::Above;
        }
    }
    rule.exceedStart = now;
    return ConditionResult::Below;
}

bool ruleHostMatches(const std::string& hostText, const std::string& address,
                     net::Resolver& resolver) {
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
    const auto resolved = resolver.resolve(hostText);
    return resolved && *resolved == address;
}

}  // namespace velkaro
