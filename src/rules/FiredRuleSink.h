#pragma once

#include "rules/RuleEntry.h"

namespace velkaro {

// Where the evaluator hands a rule that fired. The notification side implements it, so
// the rules depend on nothing above them.
class FiredRuleSink {
public:
    virtual ~FiredRuleSink() = default;
    // Called on the evaluator's thread; must not block on the notices themselves.
    virtual void dispatch(const RuleEntry& notice) = 0;
    // A rule that fired is back below its triggers (RecoveryNotice 1); `notice` is the
    // rule as it last fired. Same thread and contract as dispatch.
    virtual void recovered(const RuleEntry& notice) { static_cast<void>(notice); }
};

}  // namespace velkaro
