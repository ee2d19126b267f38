/*
 * Checks how rules, global triggers, histories and the active flag are laid out in the registry
 * and read back. Tests write through RuleStore, then compare either what its readers return or the
 * raw values under the keys. A list key holds the hosts in order, while the details of each rule
 * sit in a numbered key of their own. The two can disagree after a deletion, and the list then
 * decides how many rules there are.
 */
#include <gtest/gtest.h>

#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "platform/registry/RegistryStore.h"
#include "rules/RuleStore.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

class RuleStoreTest : public testing::Test {
protected:
    // Reads a key's values directly, so that the stored layout is tested independently of
    // RuleStore's own readers.
    RegistryValues valuesOf(const std::string& path) {
        RegistryKey key(registry_);
        key.open(RegistryRoot::CurrentUser, path);
        return key.values();
    }

    // LocalTriggers stays off, so the triggers set here are stored with the rule but do not take
    // effect.
    static RuleEntry rule(std::string host, std::string name) {
        RuleEntry r;
        r.Name = std::move(name);
        r.Host = std::move(host);
        r.ConditionCpu = 1;
        r.ExceedValue = 10;
        r.ActionEmail = 1;
        r.EmailAddress = "ops@example.org";
        r.triggers[ResourceKind::CpuLoad] = 80;
        r.triggers[ResourceKind::NetworkTotal] = 5000;
        return r;
    }

    test::TempDir dir_;
    RegistryStore registry_{dir_.path()};
    RuleStore store_{registry_};
};

TEST_F(RuleStoreTest, ListHoldsTheHostsAndDeletingLeavesTheOldRuleKey) {
    store_.writeRules({rule("host-a", "A"), rule("10.0.0.1 - 10.0.0.9", "B"), rule("host-c", "C")});
    RegistryValues list = valuesOf(registry::productKey(registry::kRulesList));
    EXPECT_EQ(list.at("Rule0").text, "host-a");
    EXPECT_EQ(list.at("Rule1").text, "10.0.0.1 - 10.0.0.9");
    EXPECT_EQ(list.at("Rule2").text, "host-c");
    // An empty entry follows the last host and marks the end of the list.
    EXPECT_EQ(list.at("Rule3").text, "");
    EXPECT_EQ(store_.readCount(), 3u);

    store_.writeRules({rule("host-a", "A"), rule("host-c", "C")});
    list = valuesOf(registry::productKey(registry::kRulesList));
    EXPECT_EQ(list.at("Rule2").text, "");
    // The third rule's key outlives the shorter write, so the existence of a rule key says nothing
    // about whether the rule is still in the list.
    EXPECT_EQ(valuesOf(registry::ruleKey(2)).at("Name").text, "C");
    EXPECT_EQ(store_.readCount(), 2u);
    EXPECT_EQ(store_.readListHost(1), "host-c");
    // A position past the end yields an empty host.
    EXPECT_EQ(store_.readListHost(7), "");
}

TEST_F(RuleStoreTest, RulesComeBackAsWrittenFromOneCommit) {
    const std::vector<RuleEntry> rules = {rule("host-a", "A"), rule("host-b", "B")};
    const auto before = registry_.fileReplaceCount();
    store_.writeRules(rules);
    // The list and both rule keys reach the file in a single replacement, so a reader of the file
    // does not meet a half-written set.
    EXPECT_EQ(registry_.fileReplaceCount(), before + 1);
    EXPECT_EQ(store_.readRules(2), rules);
}

TEST_F(RuleStoreTest, MissingValuesReadAsTheirDefaults) {
    {
        RegistryKey key(registry_);
        key.create(RegistryRoot::CurrentUser, registry::ruleKey(0));
        key.writeString("Host", "host-a");
    }
    // No list was written here; readRules takes the number of rules from its caller.
    const std::vector<RuleEntry> rules = store_.readRules(1);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].Name, "N/A");
    EXPECT_EQ(rules[0].ExceedValue, 1u);
    EXPECT_EQ(rules[0].Host, "host-a");
    EXPECT_EQ(rules[0].ConditionCpu, 0u);
    EXPECT_EQ(rules[0].triggers, TriggerSet{});
}

TEST_F(RuleStoreTest, GlobalTriggersApplyUnlessTheRuleHasItsOwn) {
    TriggerSet global;
    global[ResourceKind::CpuLoad] = 50;
    global[ResourceKind::MemUsed] = 4096;
    store_.writeGlobalTriggers(global);
    EXPECT_EQ(store_.readGlobalTriggers(), global);

    RuleEntry own = rule("host-a", "A");
    store_.writeRules({own});
    // The global set replaces the rule's as a whole: CPU load becomes 50 instead of 80, and the
    // rule's network trigger of 5000 is gone.
    EXPECT_EQ(store_.readEffectiveRules(1).at(0).triggers, global);
    EXPECT_EQ(store_.readRules(1).at(0).triggers, own.triggers);  // kept, though unused

    own.LocalTriggers = 1;
    store_.writeRules({own});
    // Nothing is merged in the other direction either: the global memory trigger of 4096 does not
    // fill the value the rule leaves unset.
    EXPECT_EQ(store_.readEffectiveRules(1).at(0).triggers, own.triggers);
}

TEST_F(RuleStoreTest, AtMost500RulesAreStored) {
    std::vector<RuleEntry> rules(501, rule("host-a", "A"));
    store_.writeRules(rules);
    EXPECT_EQ(store_.readCount(), 500u);
    // Rules 0 to 499 are kept; the 501st would have had key 500, which is never created.
    EXPECT_FALSE(RegistryKey(registry_).open(RegistryRoot::CurrentUser, registry::ruleKey(500)));
}

TEST_F(RuleStoreTest, HistoriesAndActiveFlagAreStored) {
    store_.writeHistory(RuleHistory::Email, {"a@example.org", "b@example.org"});
    store_.writeHistory(RuleHistory::Name, {"CPU high"});
    EXPECT_EQ(store_.readHistory(RuleHistory::Email),
              (std::vector<std::string>{"a@example.org", "b@example.org"}));
    EXPECT_EQ(store_.readHistory(RuleHistory::Name), (std::vector<std::string>{"CPU high"}));
    // Like the rule list, a history ends with an empty entry after its last item, here after
    // Email0 and Email1.
    EXPECT_EQ(valuesOf(registry::productKey(registry::kRulesEmailBox)).at("Email2").text, "");

    store_.writeActive(true);
    EXPECT_EQ(valuesOf(registry::productKey(registry::kRules)).at("RulesActive").dword, 1u);
}

}  // namespace
}  // namespace velkaro
