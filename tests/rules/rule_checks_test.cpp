/*
 * Pins down how a rule is checked, created and saved as part of an edited list. A passing rule is
 * spoiled case by case to show which result wins when several faults are present, and each result
 * is tied to its text. The saving test follows the whole path: a RulesCopy is loaded, edited in
 * memory, written by storeRules and read again through a second store on the same directory. The
 * history helpers are tested on a plain vector.
 */
#include <gtest/gtest.h>

#include "base/AppSettings.h"
#include "hosts/CaseName.h"
#include "platform/registry/RegistryStore.h"
#include "rules/RuleChecks.h"
#include "rules/RuleStore.h"
#include "rules/RulesCopy.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using test::caseName;

// A rule that passes every check; each case spoils it in one or more ways.
RuleEntry goodRule() {
    // newRule leaves the condition and action flags at 0, so one of each is set here; otherwise
    // the checks would end at NoResource or NoAction.
    RuleEntry r = newRule({});
    r.Name = "Busy";
    r.Host = "web1";
    r.ConditionMemory = 1;
    r.ActionEmail = 1;
    r.EmailAddress = "ops@example.org";
    return r;
}

// The lambdas capture nothing, so they convert to the plain function pointer; each edits the rule
// in place before it is checked.
struct CheckCase {
    const char* what;
    void (*spoil)(RuleEntry&);
    RuleCheck expected;
};

class RuleCheckTest : public testing::TestWithParam<CheckCase> {};

// Cases with several faults fix the order of precedence: name, then host, then resource, then
// action.
TEST_P(RuleCheckTest, TheFirstFailingCheckSpeaks) {
    RuleEntry rule = goodRule();
    GetParam().spoil(rule);
    EXPECT_EQ(checkRule(rule), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, RuleCheckTest,
    testing::Values(
        CheckCase{"good", [](RuleEntry&) {}, RuleCheck::Ok},
        CheckCase{"no name before anything else", [](RuleEntry& r) { r = newRule({}); },
                  RuleCheck::NoName},
        CheckCase{"no host before no resource",
                  [](RuleEntry& r) {
                      r.Host.clear();
                      r.ConditionMemory = 0;
                  },
                  RuleCheck::NoHost},
        CheckCase{"no resource before no action",
                  [](RuleEntry& r) {
                      r.ConditionMemory = 0;
                      r.ActionEmail = 0;
                  },
                  RuleCheck::NoResource},
        CheckCase{"no action", [](RuleEntry& r) { r.ActionEmail = 0; }, RuleCheck::NoAction},
        CheckCase{"address without at", [](RuleEntry& r) { r.EmailAddress = "ops.example.org"; },
                  RuleCheck::InvalidEmail},
        CheckCase{"address without dot", [](RuleEntry& r) { r.EmailAddress = "ops@localhost"; },
                  RuleCheck::InvalidEmail},
        CheckCase{"visual needs no address",
                  [](RuleEntry& r) {
                      // The address has neither an at sign nor a dot and still passes, because it
                      // matters only when the email action is on.
                      r.ActionEmail = 0;
                      r.ActionVisual = 1;
                      r.EmailAddress = "not an address";
                  },
                  RuleCheck::Ok},
        CheckCase{"audio alone",
                  [](RuleEntry& r) {
                      r.ActionEmail = 0;
                      r.ActionAudio = 1;
                  },
                  RuleCheck::Ok}),
    [](const auto& info) { return caseName(info.index, info.param.what); });

// The parameterized cases register as Checks/RuleCheckTest, so this plain TEST can reuse the name
// without mixing two fixtures in one suite.
TEST(RuleCheckTest, EveryFailureHasTheOperatorsMessage) {
    EXPECT_EQ(messageOf(RuleCheck::NoName), "You have to enter a name for this rule");
    EXPECT_EQ(messageOf(RuleCheck::NoHost), "You must select a host or IP range to monitor");
    EXPECT_EQ(messageOf(RuleCheck::NoResource), "You must select at least one resource to monitor");
    EXPECT_EQ(messageOf(RuleCheck::NoAction), "You must select at least one action to execute");
    EXPECT_EQ(messageOf(RuleCheck::InvalidEmail),
              "You must enter a valid email address to use email notification");
    EXPECT_EQ(messageOf(RuleCheck::Ok), "");
}

TEST(NewRuleTest, ANewRuleStartsWithTheGlobalTriggerValuesAsItsOwn) {
    TriggerSet global;
    global[ResourceKind::CpuLoad] = 90;
    global[ResourceKind::MemUsed] = 1800;
    const RuleEntry rule = newRule(global);
    EXPECT_EQ(rule.triggers, global);
    EXPECT_EQ(rule.Name, "");
    EXPECT_EQ(rule.ExceedValue, 15u);
    // With LocalTriggers at 0 the copied values are only a starting point: RuleStore applies the
    // global set until the rule switches to its own.
    EXPECT_EQ(rule.LocalTriggers, 0u);
    EXPECT_EQ(rule.ConditionCpu + rule.ConditionDisk + rule.ConditionMemory +
                  rule.ConditionNetwork + rule.ActionVisual + rule.ActionAudio + rule.ActionEmail,
              0u);
}

TEST(HistoryTest, ItemsStaySortedAndOneDifferingOnlyInCaseIsNotAddedAgain) {
    std::vector<std::string> items;
    EXPECT_TRUE(addToHistory(items, "web"));
    EXPECT_TRUE(addToHistory(items, "Disk full"));
    EXPECT_TRUE(addToHistory(items, "busy"));
    EXPECT_FALSE(addToHistory(items, "WEB"));
    EXPECT_FALSE(addToHistory(items, ""));
    // Sorting ignores case. By byte value "Disk full" would come before "busy", since 'D' is 68
    // and 'b' is 98.
    EXPECT_EQ(items, (std::vector<std::string>{"busy", "Disk full", "web"}));
    EXPECT_EQ(historyIndexOf(items, "DISK FULL"), 1);
    // The whole entry has to match; a mere prefix gives -1.
    EXPECT_EQ(historyIndexOf(items, "disk"), -1);
}

class StoreRulesTest : public testing::Test {
protected:
    // Must stay declared before store_, which is built from its path.
    test::TempDir dir_;
    RegistryStore store_{dir_.path()};
    AppSettings settings_;
};

TEST_F(StoreRulesTest, TheSwitchAndTheRulesAreOneCommit) {
    settings_.load(store_);
    RulesCopy copy = RulesCopy::load(settings_, store_);
    EXPECT_TRUE(copy.rules.empty());
    for (const char* name : {"a", "b", "c", "d"}) {
        RuleEntry r = goodRule();
        r.Name = name;
        copy.append(r);
    }
    // Positions count from 0 in the list as it was before the call, and may be unordered or
    // repeated: 3 and 1 take out "d" and "b", leaving "a" and "c".
    copy.remove({3, 1, 3});
    copy.rulesActive = 1;
    const std::uint64_t before = store_.fileReplaceCount();
    ASSERT_TRUE(storeRules(copy, settings_, store_));
    EXPECT_EQ(store_.fileReplaceCount(), before + 1);
    EXPECT_EQ(settings_.rules.rulesActive.load(), 1u) << "the evaluator sees it at once";

    // A second store on the same directory shows that the values were written there, not just held
    // by store_.
    RegistryStore reader(dir_.path());
    AppSettings fresh;
    fresh.load(reader);
    const RulesCopy stored = RulesCopy::load(fresh, reader);
    EXPECT_EQ(stored.rulesActive, 1u);
    ASSERT_EQ(stored.rules.size(), 2u);
    EXPECT_EQ(stored.rules[0].Name, "a");
    EXPECT_EQ(stored.rules[1].Name, "c");
}

TEST(RulesCopyTest, TheListHoldsFiveHundredRules) {
    RulesCopy copy;
    for (std::size_t i = 0; i < RuleStore::kMaxRules; ++i) {
        ASSERT_TRUE(copy.append(goodRule()));
    }
    // One rule past the limit is refused with false, and the size stays at the limit.
    EXPECT_FALSE(copy.append(goodRule()));
    EXPECT_EQ(copy.rules.size(), RuleStore::kMaxRules);
}

}  // namespace
}  // namespace velkaro
