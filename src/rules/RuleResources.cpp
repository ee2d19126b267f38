/*
 * Gives each resource kind its display text from a fixed table.
 */
#include "rules/RuleResources.h"

#include <array>

namespace velkaro {

std::string_view ruleResourceName(ResourceKind kind) {
    // Entries must follow indexOf order and stay distinct, because RuleEvaluator finds the kind of
    // a firing by comparing these texts.
    static constexpr std::array<std::string_view, kResourceCount> kNames = {
        "CPU Load (%)",
        "CPU Processes",
        "CPU Threads",
        "Memory Used (MB)",
        "Memory Pages (per/sec)",
        "Memory Pagefile (%)",
        "Disk Read (%)",
        "Disk Write (%)",
        "Disk Total (MB)",
        "Network Receive (kB/sec)",
        "Network Send (kB/sec)",
        "Network Total (kB/sec)",
    };
    return kNames[indexOf(kind)];
}

}  // namespace velkaro
