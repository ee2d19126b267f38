#pragma once

#include <string>

#include "rules/RuleEntry.h"

namespace velkaro {

// The five texts the Rules list shows for a rule.
struct RuleSummary {
    std::string host;       // the rule's Host
    std::string resources;  // "CPU, Disk, Memory, Network"
    std::string actions;    // "Visual, Audio, Email (address)"
    std::string exceed;     // "%d seconds"
    std::string triggers;   // "Local" or "Global"

    friend bool operator==(const RuleSummary&, const RuleSummary&) = default;
};

RuleSummary summarize(const RuleEntry& rule);

}  // namespace velkaro
