/*
 * Turns one rule into the display texts of the rules list. Each non-zero condition or action flag
 * appends its word with a separator, and trimList then drops a separator left at the end.
 */
#include "rules/RuleSummary.h"

#include <fmt/format.h>

namespace velkaro {
namespace {

// Trailing blanks, then one trailing ",".
std::string trimList(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == ',') {
        text.pop_back();
    }
    return text;
}

}  // namespace

RuleSummary summarize(const RuleEntry& rule) {
    RuleSummary summary;
    summary.host = rule.Host;

    // With CPU and Memory set this builds "CPU, Memory, ", which is trimmed to "CPU, Memory"; with
    // no flag set it stays empty.
    std::string resources;
    if (rule.ConditionCpu != 0) resources += "CPU, ";
    if (rule.ConditionDisk != 0) resources += "Disk, ";
    if (rule.ConditionMemory != 0) resources += "Memory, ";
    if (rule.ConditionNetwork != 0) resources += "Network";
    summary.resources = trimList(std::move(resources));

    std::string actions;
    if (rule.ActionVisual != 0) actions += "Visual, ";
    if (rule.ActionAudio != 0) actions += "Audio, ";
    if (rule.ActionEmail != 0) actions += "Email (" + rule.EmailAddress + ")";
    summary.actions = trimList(std::move(actions));

    summary.exceed = fmt::format("{} seconds", rule.ExceedValue);
    summary.triggers = rule.LocalTriggers != 0 ? "Local" : "Global";
    return summary;
}

}  // namespace velkaro
