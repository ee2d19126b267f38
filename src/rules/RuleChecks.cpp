/*
 * Validates a rule, builds a fresh one and maintains the sorted suggestion lists. checkRule stops
 * at the first test that fails, so the operator sees one message at a time through messageOf.
 * addToHistory finds the insert position by binary search and therefore needs a list already in
 * lessNoCase order, while historyIndexOf scans from the front and works on any order.
 */
#include "rules/RuleChecks.h"

#include <algorithm>

#include "platform/text/NoCase.h"

namespace velkaro {

std::string_view messageOf(RuleCheck check) {
    switch (check) {
        case RuleCheck::Ok:
            return "";
        case RuleCheck::NoName:
            return "You have to enter a name for this rule";
        case RuleCheck::NoHost:
            return "You must select a host or IP range to monitor";
        case RuleCheck::NoResource:
            return "You must select at least one resource to monitor";
        case RuleCheck::NoAction:
            return "You must select at least one action to execute";
        case RuleCheck::InvalidEmail:
            return "You must enter a valid email address to use email notification";
    }
    return "";
}

RuleCheck checkRule(const RuleEntry& rule) {
    if (rule.Name.empty()) {
        return RuleCheck::NoName;
    }
    if (rule.Host.empty()) {
        return RuleCheck::NoHost;
    }
    if (rule.ConditionCpu == 0 && rule.ConditionDisk == 0 && rule.ConditionMemory == 0 &&
        rule.ConditionNetwork == 0) {
        return RuleCheck::NoResource;
    }
    if (rule.ActionEmail == 0 && rule.ActionVisual == 0 && rule.ActionAudio == 0) {
        return RuleCheck::NoAction;
    }
    const std::string& address = rule.EmailAddress;
    if (rule.ActionEmail != 0 &&
        (address.find('@') == std::string::npos || address.find('.') == std::string::npos)) {
        return RuleCheck::InvalidEmail;
    }
    return RuleCheck::Ok;
}

RuleEntry newRule(const TriggerSet& globalTriggers) {
    RuleEntry rule;
    // RuleEntry starts with the name "N/A", which checkRule would accept; an empty name makes it
    // answer NoName until the operator types one.
    rule.Name.clear();
    rule.ExceedValue = kNewRuleExceed;
    rule.triggers = globalTriggers;
    return rule;
}

int historyIndexOf(const std::vector<std::string>& items, std::string_view text) {
    const auto it = std::find_if(items.begin(), items.end(), [text](const std::string& item) {
        return equalNoCase(item, text);
    });
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

bool addToHistory(std::vector<std::string>& items, std::string_view text) {
    if (text.empty() || historyIndexOf(items, text) >= 0) {
        return false;
    }
    // The search yields the first item that sorts after the text: with "alpha" and "Delta" stored,
    // "beta" goes in at index 1.
    const auto at =
        std::upper_bound(items.begin(), items.end(), text,
                         [](std::string_view a, const std::string& b) { return lessNoCase(a, b); });
    items.insert(at, std::string(text));
    return true;
}

}  // namespace velkaro
