#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "monitor/Culprits.h"
#include "monitor/MonitorState.h"
#include "rules/TriggerSet.h"

namespace velkaro {

// One rule: on this host or range, when a watched resource stays above its trigger for more
// than ExceedValue seconds, carry out these actions. Field names are the stored value names.
struct RuleEntry {
    std::string Name = "N/A";
    std::string Host;
    std::uint32_t ConditionCpu = 0;
    std::uint32_t ConditionDisk = 0;
    std::uint32_t ConditionMemory = 0;
    std::uint32_t ConditionNetwork = 0;
    std::uint32_t ExceedValue = 1;
    std::uint32_t LocalTriggers = 0;
    TriggerSet triggers;
    std::uint32_t ActionVisual = 0;
    std::uint32_t ActionAudio = 0;
    std::uint32_t ActionEmail = 0;
    std::string EmailAddress;

    // Run-time fields of the evaluator, never stored.
    std::int64_t exceedStart = 0;  // whole seconds of the steady clock
    std::string firedName;
    std::uint32_t firedValue = 0;
    std::uint32_t firedTrigger = 0;
    Culprits culprits;  // the heaviest processes when it fired
    // The host the notice is about, as it was when the rule fired (fleet mode); none for
    // the connected host, whose state the notices read as they run.
    std::shared_ptr<const MonitorSnapshot> host;

    friend bool operator==(const RuleEntry&, const RuleEntry&) = default;
};

}  // namespace velkaro
