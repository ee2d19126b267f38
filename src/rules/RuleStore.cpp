/*
 * Translates rules, trigger values and suggestion lists to and from keys under the current user's
 * root. A rule is stored in two places: its host in the numbered "Rule%d" list, and all its
 * fields, the host included, under a key of its own. The list alone decides how many rules exist,
 * so a reader takes the hosts first and passes their number to readRules or readEffectiveRules.
 * Keys or values that cannot be read yield defaults instead of errors.
 */
#include "rules/RuleStore.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "base/RegistryBatch.h"
#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "base/RegistryList.h"

namespace velkaro {
namespace {

using RK = ResourceKind;

// The order in which a rule's own trigger values are written.
constexpr std::array<ResourceKind, kResourceCount> kRuleTriggerOrder = {
    RK::CpuLoad,     RK::CpuProcess, RK::CpuThread, RK::DiskRead,  RK::DiskWrite, RK::DiskTotal,
    RK::MemPagefile, RK::MemPages,   RK::MemUsed,   RK::NetworkRx, RK::NetworkTx, RK::NetworkTotal,
};

// The order in which the global trigger values are written.
constexpr std::array<ResourceKind, kResourceCount> kGlobalTriggerOrder = {
    RK::MemUsed, RK::MemPages,   RK::MemPagefile, RK::DiskRead,  RK::DiskWrite, RK::DiskTotal,
    RK::CpuLoad, RK::CpuProcess, RK::CpuThread,   RK::NetworkRx, RK::NetworkTx, RK::NetworkTotal,
};

std::string listPath() {
    return registry::productKey(registry::kRulesList);
}
std::string rulePath(std::size_t i) {
    return registry::ruleKey(static_cast<int>(i));
}
std::string triggersPath() {
    return registry::productKey(registry::kTriggers);
}

// A resource has the same value name under a rule's key and under the global triggers key, which
// lets readTriggers serve both.
std::string triggerName(ResourceKind kind) {
    return std::string(namesOf(kind).trigger);
}

std::uint32_t readNumber(RegistryKey& key, const std::string& name, std::uint32_t def) {
    // Starting from the default keeps the result defined even if the read leaves the variable
    // alone, since its return value is not looked at.
    std::uint32_t value = def;
    key.readDword(name, value, def);
    return value;
}

std::string readText(RegistryKey& key, const std::string& name, std::string_view def) {
    std::string value;
    key.readString(name, value, def);
    return value;
}

TriggerSet readTriggers(RegistryKey& key) {
    TriggerSet set;
    for (ResourceKind kind : kAllResources) {
        // A missing trigger reads as 0. The check is "greater than", so any value from 1 up is
        // then above it.
        set[kind] = readNumber(key, triggerName(kind), 0);
    }
    return set;
}

RuleEntry readRule(RegistryStore& store, std::size_t i) {
    RuleEntry rule;
    RegistryKey key(store);
    // An absent key gives a RuleEntry with its initial values: named "N/A" and with no condition
    // set, so it watches nothing and cannot fire.
    if (key.open(RegistryRoot::CurrentUser, rulePath(i)) == 0) {
        return rule;
    }
    rule.Name = readText(key, "Name", "N/A");
    rule.Host = readText(key, "Host", "");
    rule.EmailAddress = readText(key, "EmailAddress", "");
    rule.ConditionCpu = readNumber(key, "ConditionCpu", 0);
    rule.ConditionDisk = readNumber(key, "ConditionDisk", 0);
    rule.ConditionMemory = readNumber(key, "ConditionMemory", 0);
    rule.ConditionNetwork = readNumber(key, "ConditionNetwork", 0);
    rule.ExceedValue = readNumber(key, "ExceedValue", 1);
    rule.LocalTriggers = readNumber(key, "LocalTriggers", 0);
    rule.triggers = readTriggers(key);
    rule.ActionVisual = readNumber(key, "ActionVisual", 0);
    rule.ActionAudio = readNumber(key, "ActionAudio", 0);
    rule.ActionEmail = readNumber(key, "ActionEmail", 0);
    return rule;
}

struct HistoryLayout {
    std::string_view key;
    std::string_view pattern;
};

// Reading and writing both take the key and the pattern from here, so the two cannot drift apart.
// Anything other than Email is treated as the name list.
HistoryLayout layoutOf(RuleHistory history) {
    return history == RuleHistory::Email ? HistoryLayout{registry::kRulesEmailBox, "Email%d"}
                                         : HistoryLayout{registry::kRulesNameBox, "Name%d"};
}

}  // namespace

std::size_t RuleStore::readCount() const {
    // Reads the whole list just to count it; a caller that also needs the hosts does better to
    // call readListHosts once and take its size.
    return readListHosts().size();
}

std::vector<std::string> RuleStore::readListHosts() const {
    RegistryKey key(store_);
    if (key.open(RegistryRoot::CurrentUser, listPath()) == 0) {
        return {};
    }
    return registry::readList(key, "Rule%d");
}

std::string RuleStore::readListHost(std::size_t i) const {
    RegistryKey key(store_);
    if (key.open(RegistryRoot::CurrentUser, listPath()) == 0) {
        return {};
    }
    // Looks at value i directly, so it can return a host that stands behind an empty value, where
    // readListHosts has already stopped.
    return readText(key, registry::listValueName("Rule%d", static_cast<int>(i)), "");
}

std::vector<RuleEntry> RuleStore::readRules(std::size_t n) const {
    RegistryBatch sameFile(store_);  // every rule read from one look at the file
    std::vector<RuleEntry> rules;
    // Limits the number of keys tried, whatever count the caller passes: 800 reads rules 0 to 499.
    n = std::min(n, kMaxRules);
    rules.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        rules.push_back(readRule(store_, i));
    }
    return rules;
}

std::vector<RuleEntry> RuleStore::readEffectiveRules(std::size_t n) const {
    // Opened before readRules makes its own batch, so the global triggers are read under the same
    // one as the rules.
    RegistryBatch sameFile(store_);
    std::vector<RuleEntry> rules = readRules(n);
    const TriggerSet global = readGlobalTriggers();
    for (RuleEntry& rule : rules) {
        // The rule's own values are replaced in this copy only. Do not pass the result to
        // writeRules, or the global values would overwrite the ones stored for the rule.
        if (rule.LocalTriggers != 1) {
            rule.triggers = global;
        }
    }
    return rules;
}

void RuleStore::writeRules(const std::vector<RuleEntry>& rules) const {
    // The list and the rule keys share this limit, so they agree on the count; rules from index
    // 500 on are not stored.
    const std::size_t n = std::min(rules.size(), kMaxRules);
    // Has to outlive both steps below, so that the new list and the rules it refers to are
    // committed together.
    RegistryBatch batch(store_);
    {
        RegistryKey list(store_);
        list.create(RegistryRoot::CurrentUser, listPath());
        std::vector<std::string> hosts;
        hosts.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Each host must be non-empty, as checkRule demands: the list is read up to its first
            // empty value, so hosts "a", "", "b" would come back as one rule.
            hosts.push_back(rules[i].Host);
        }
        registry::writeList(list, "Rule%d", hosts);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const RuleEntry& rule = rules[i];
        RegistryKey key(store_);
        key.create(RegistryRoot::CurrentUser, rulePath(i));
        key.writeDword("ConditionCpu", rule.ConditionCpu);
        key.writeDword("ConditionDisk", rule.ConditionDisk);
        key.writeDword("ConditionMemory", rule.ConditionMemory);
        key.writeDword("ConditionNetwork", rule.ConditionNetwork);
        key.writeDword("ExceedValue", rule.ExceedValue);
        key.writeString("Name", rule.Name);
        // The second copy of the host. The evaluator matches addresses against the one in the
        // list, so both have to be written from the same field.
        key.writeString("Host", rule.Host);
        key.writeDword("LocalTriggers", rule.LocalTriggers);
        // The order affects writing only; values are found by name, so readTriggers may go through
        // them in another order.
        for (ResourceKind kind : kRuleTriggerOrder) {
            key.writeDword(triggerName(kind), rule.triggers[kind]);
        }
        key.writeDword("ActionVisual", rule.ActionVisual);
        key.writeDword("ActionAudio", rule.ActionAudio);
        key.writeDword("ActionEmail", rule.ActionEmail);
        key.writeString("EmailAddress", rule.EmailAddress);
    }
}

std::uint64_t RuleStore::contentVersion() const {
    return store_.contentVersion();
}

void RuleStore::writeActive(bool on) const {
    RegistryKey key(store_);
    // create() rather than open(), because the key may not exist yet when the rules are first
    // switched on or off.
    key.create(RegistryRoot::CurrentUser, registry::productKey(registry::kRules));
    key.writeDword("RulesActive", on ? 1 : 0);
}

TriggerSet RuleStore::readGlobalTriggers() const {
    RegistryKey key(store_);
    if (key.open(RegistryRoot::CurrentUser, triggersPath()) == 0) {
        return {};
    }
    return readTriggers(key);
}

void RuleStore::writeGlobalTriggers(const TriggerSet& set) const {
    RegistryKey key(store_);
    key.create(RegistryRoot::CurrentUser, triggersPath());
    for (ResourceKind kind : kGlobalTriggerOrder) {
        key.writeDword(triggerName(kind), set[kind]);
    }
}

std::vector<std::string> RuleStore::readHistory(RuleHistory history) const {
    const HistoryLayout layout = layoutOf(history);
    RegistryKey key(store_);
    if (key.open(RegistryRoot::CurrentUser, registry::productKey(layout.key)) == 0) {
        return {};
    }
    // Items come back in stored order without sorting, although addToHistory needs them sorted.
    return registry::readList(key, layout.pattern);
}

void RuleStore::writeHistory(RuleHistory history, const std::vector<std::string>& items) const {
    const HistoryLayout layout = layoutOf(history);
    RegistryKey key(store_);
    key.create(RegistryRoot::CurrentUser, registry::productKey(layout.key));
    // For that reason the caller has to hand over a list that is already sorted, as one kept
    // through addToHistory is.
    registry::writeList(key, layout.pattern, items);
}

}  // namespace velkaro
