#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rules/RuleEntry.h"

namespace velkaro {

// The seconds a rule's resource must stay above its trigger: the exceed box's range.
inline constexpr std::uint32_t kExceedLow = 1;
inline constexpr std::uint32_t kExceedHigh = 3600;
// The exceed time a new rule starts with.
inline constexpr std::uint32_t kNewRuleExceed = 15;

// What the Add Rule dialog checks before it hands a rule back, in the order it checks.
enum class RuleCheck { Ok, NoName, NoHost, NoResource, NoAction, InvalidEmail };

// The operator's message for a failed check ("" for Ok).
std::string_view messageOf(RuleCheck check);

// A rule as the dialog set it: a name, a host (empty when none is chosen), at least one
// resource, at least one action, and with the e-mail notice an address holding "@" and ".".
RuleCheck checkRule(const RuleEntry& rule);

// A rule the operator starts: no name, host, resource or action, 15 seconds, and as its own
// trigger values a copy of the global ones, so that ticking "Use local triggers" without
// opening "Triggers..." watches the values the operator already set rather than zeros.
RuleEntry newRule(const TriggerSet& globalTriggers);

// The suggestion lists of the Add Rule dialog, kept sorted without regard to case as the
// boxes show them; a text that differs from an item only in case is that item.
[[nodiscard]] int historyIndexOf(const std::vector<std::string>& items, std::string_view text);
// Adds the text at its sorted place unless it is empty or already there; false then.
bool addToHistory(std::vector<std::string>& items, std::string_view text);

}  // namespace velkaro
