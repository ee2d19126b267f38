#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rules/RuleEntry.h"
#include "rules/RuleSummary.h"
#include "rules/TriggerSet.h"

namespace velkaro {

class RegistryStore;

// The two suggestion lists of the Add Rule dialog.
enum class RuleHistory { Email, Name };

// Rules and trigger values in the settings store. Holds no state: each call opens, reads or
// writes, and closes, so the evaluator sees what the Rules dialog stored last.
class RuleStore {
public:
    static constexpr std::size_t kMaxRules = 500;

    explicit RuleStore(RegistryStore& store) : store_(store) {}

    // Number of rules: the list values up to the first empty one, at most 500.
    [[nodiscard]] std::size_t readCount() const;
    // The listed host of rule i ("" when missing).
    [[nodiscard]] std::string readListHost(std::size_t i) const;
    // The listed hosts of every rule, in order: the list up to its first empty value.
    [[nodiscard]] std::vector<std::string> readListHosts() const;
    // Rules 0 to n - 1 with their own trigger values.
    [[nodiscard]] std::vector<RuleEntry> readRules(std::size_t n) const;
    // Rules 0 to n - 1 with the trigger values they are evaluated with: their own when
    // LocalTriggers is 1, the stored global ones otherwise.
    [[nodiscard]] std::vector<RuleEntry> readEffectiveRules(std::size_t n) const;
    // Writes the list and every rule as one commit; rule keys beyond the new count stay.
    void writeRules(const std::vector<RuleEntry>& rules) const;
    void writeActive(bool on) const;
    [[nodiscard]] TriggerSet readGlobalTriggers() const;
    void writeGlobalTriggers(const TriggerSet& set) const;
    [[nodiscard]] std::vector<std::string> readHistory(RuleHistory history) const;
    void writeHistory(RuleHistory history, const std::vector<std::string>& items) const;

    // Changes whenever the stored settings may have changed (see
    // RegistryStore::contentVersion), so that a reader can keep its copy of the rules
    // until then.
    [[nodiscard]] std::uint64_t contentVersion() const;

    [[nodiscard]] static RuleSummary summarize(const RuleEntry& rule) {
        return velkaro::summarize(rule);
    }

private:
    RegistryStore& store_;
};

}  // namespace velkaro
