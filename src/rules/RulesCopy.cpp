/*
 * Moves the rules and their two switches between storage and a working copy. load fills the copy,
 * append and remove change it in memory, and storeRules writes it back inside one RegistryBatch.
 */
#include "rules/RulesCopy.h"

#include <algorithm>
#include <functional>

#include "base/AppSettings.h"
#include "base/RegistryBatch.h"
#include "rules/RuleStore.h"

namespace velkaro {

RulesCopy RulesCopy::load(const AppSettings& settings, RegistryStore& store) {
    RulesCopy copy;
    copy.rulesActive = settings.rules.rulesActive.load();
    copy.recoveryNotice = settings.rules.recoveryNotice.load();
    const RuleStore rules(store);
    copy.rules = rules.readRules(rules.readCount());
    return copy;
}

bool RulesCopy::full() const {
    return rules.size() >= RuleStore::kMaxRules;
}

bool RulesCopy::append(RuleEntry rule) {
    if (full()) {
        return false;
    }
    rules.push_back(std::move(rule));
    return true;
}

void RulesCopy::remove(std::vector<int> rows) {
    // Erasing from the highest row down keeps the smaller row numbers valid: for rows 1 and 3,
    // erasing 1 first would move old row 3 to 2.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    // Sorting has put duplicates side by side, as std::unique needs; a repeated row would
    // otherwise erase the neighbour that moved up.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row >= 0 && row < static_cast<int>(rules.size())) {
            rules.erase(rules.begin() + row);
        }
    }
}

bool storeRules(const RulesCopy& copy, AppSettings& settings, RegistryStore& store) {
    RegistryBatch batch(store);
    settings.save(store, SettingWrites()
                             .word(SettingId::RulesActive, copy.rulesActive)
                             .word(SettingId::RecoveryNotice, copy.recoveryNotice));
    RuleStore(store).writeRules(copy.rules);
    return batch.finish();
}

}  // namespace velkaro
