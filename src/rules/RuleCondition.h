#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/ResourceModel.h"
#include "rules/RuleEntry.h"

namespace velkaro {

namespace net {
class Resolver;
}

// A rule's check of one set of values, shared by the connected host's evaluator and
// fleet mode's, so both fire by the same measure.
enum class ConditionResult {
    Below,     // no watched resource above its trigger: the exceed time starts again now
    Above,     // a watched resource above its trigger, not yet for more than ExceedValue
    Exceeded,  // above for more than ExceedValue: the rule fires
};

// Whether the rule watches the resources of `group` (its Condition box for it is ticked).
bool ruleWatches(const RuleEntry& rule, ResourceGroup group);

// The values of a sample as the rules compare them, indexed by indexOf(kind).
using RuleValues = std::array<std::uint32_t, kResourceCount>;
RuleValues ruleValuesOf(const ResourceSample& sample);

// Checks the watched resources of `rule` in the fixed order: the first above its trigger
// sets the rule's fired name, value and trigger. `now` and the rule's exceedStart are whole
// seconds of the steady clock; Below sets exceedStart to `now`. A rule that fired starts
// its exceed time again when the caller has dispatched it.
ConditionResult checkRuleCondition(RuleEntry& rule, const RuleValues& values, std::int64_t now);

// Whether a host-list text (a host or a range) stands for `address`; a name is looked up.
bool ruleHostMatches(const std::string& hostText, const std::string& address,
                     net::Resolver& resolver);

}  // namespace velkaro
