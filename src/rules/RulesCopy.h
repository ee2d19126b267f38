#pragma once

#include <cstdint>
#include <vector>

#include "rules/RuleEntry.h"

namespace velkaro {

class AppSettings;
class RegistryStore;

// The Rules dialog's working copy: RulesActive, RecoveryNotice and the rules in list order,
// changed only here until the operator confirms, then stored in one commit.
struct RulesCopy {
    std::uint32_t rulesActive = 0;
    std::uint32_t recoveryNotice = 0;
    std::vector<RuleEntry> rules;

    // The copy of what is stored: the switch in memory, the rules on file.
    static RulesCopy load(const AppSettings& settings, RegistryStore& store);

    [[nodiscard]] bool full() const;
    // Appends the rule; false when the list is full.
    bool append(RuleEntry rule);
    // Removes the rules at these rows (in any order, each once), from the last to the first.
    void remove(std::vector<int> rows);
};

// Stores RulesActive and RecoveryNotice (in memory at once) and the rules, as one commit. The
// evaluator is to read them again afterwards only while rules are active.
bool storeRules(const RulesCopy& copy, AppSettings& settings, RegistryStore& store);

}  // namespace velkaro
