/*
 * Checks the texts that summarize builds from a rule: the watched resources, the actions, the
 * host, the exceed time and which triggers apply. Rules are made by switching on chosen flags, and
 * the resulting strings are compared in full, separators included.
 */
#include <gtest/gtest.h>

#include "rules/RuleSummary.h"

namespace velkaro {
namespace {

// Takes pointers to the flag members, so a test names just the flags it needs; the others keep
// their defaults.
RuleEntry ruleWith(std::initializer_list<std::uint32_t RuleEntry::*> flags) {
    RuleEntry rule;
    rule.Host = "10.0.0.1 - 10.0.0.9";
    for (auto flag : flags) {
        rule.*flag = 1;
    }
    return rule;
}

TEST(RuleSummaryTest, ListsResourcesWithoutTrailingComma) {
    EXPECT_EQ(
        summarize(ruleWith({&RuleEntry::ConditionCpu, &RuleEntry::ConditionMemory})).resources,
        "CPU, Memory");
    EXPECT_EQ(summarize(ruleWith({&RuleEntry::ConditionCpu, &RuleEntry::ConditionDisk,
                                  &RuleEntry::ConditionMemory, &RuleEntry::ConditionNetwork}))
                  .resources,
              "CPU, Disk, Memory, Network");
    EXPECT_EQ(summarize(ruleWith({&RuleEntry::ConditionDisk})).resources, "Disk");
    EXPECT_EQ(summarize(ruleWith({})).resources, "");
}

TEST(RuleSummaryTest, ListsActionsWithTheRecipient) {
    EXPECT_EQ(summarize(ruleWith({&RuleEntry::ActionVisual, &RuleEntry::ActionAudio})).actions,
              "Visual, Audio");
    RuleEntry all =
        ruleWith({&RuleEntry::ActionVisual, &RuleEntry::ActionAudio, &RuleEntry::ActionEmail});
    all.EmailAddress = "ops@example.org";
    // The recipient is shown in parentheses after the email action, the one action that uses an
    // address.
    EXPECT_EQ(summarize(all).actions, "Visual, Audio, Email (ops@example.org)");
}

TEST(RuleSummaryTest, ShowsHostExceedTimeAndTriggerKind) {
    RuleEntry rule = ruleWith({&RuleEntry::LocalTriggers});
    rule.ExceedValue = 30;
    const RuleSummary summary = summarize(rule);
    EXPECT_EQ(summary.host, "10.0.0.1 - 10.0.0.9");
    EXPECT_EQ(summary.exceed, "30 seconds");
    EXPECT_EQ(summary.triggers, "Local");
    // A default entry has LocalTriggers off and therefore reads as "Global".
    EXPECT_EQ(summarize(RuleEntry{}).triggers, "Global");
}

}  // namespace
}  // namespace velkaro
