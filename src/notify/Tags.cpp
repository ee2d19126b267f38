/*
 * Fills the tags of a notice text from three sources: the host data and latest sample in
 * TagValues, the rule's own flags, and what the rule recorded when it fired. substituteTags pairs
 * each tag with its finished string in a table, then runs replaceAll over one working copy of the
 * text, row by row. Because the rows share that copy, a value put in by an earlier row is still
 * searched for the tags of later rows, so the order of the table is part of the result.
 */
#include "notify/Tags.h"

#include <fmt/format.h>

#include <utility>
#include <vector>

#include "notify/CulpritText.h"

namespace velkaro {
namespace {

// The tag must not be empty: an empty one matches at any position, and the loop would not end.
void replaceAll(std::string& text, std::string_view tag, std::string_view value) {
    std::size_t pos = 0;
    while ((pos = text.find(tag, pos)) != std::string::npos) {
        text.replace(pos, tag.size(), value);
        pos += value.size();
    }
}

std::string yesNo(std::uint32_t flag) {
    // Just 1 counts as set; a flag of 2 reads "No".
    return flag == 1 ? "Yes" : "No";
}

std::string number(std::int64_t value) {
    return fmt::format("{}", value);
}

std::string currentValue(const ResourceSample& sample, ResourceKind kind) {
    return number(sample.value32(kind));
}

}  // namespace

std::string substituteTags(std::string_view text, const RuleEntry& notice,
                           const TagValues& values) {
    using RK = ResourceKind;
    const ResourceSample& now = values.current;
    // Values are formatted on each call, whether or not the text has their tag. The tags can be
    // views because they point at string literals.
    const std::vector<std::pair<std::string_view, std::string>> table = {
        {"#HOSTNAME#", values.hostName},
        {"#IP#", values.address},
        {"#UPDAYS#", number(values.uptime.days)},
        {"#UPHOURS#", number(values.uptime.hours)},
        {"#UPMINUTES#", number(values.uptime.minutes)},
        {"#UPSECONDS#", number(values.uptime.seconds)},
        {"#BOOTDATE#", values.bootDate},
        {"#BOOTTIME#", values.bootTime},
        {"#QUERYVAL#", number(values.queryInterval)},
        {"#HOSTLISTVAL#", number(values.hostListInterval)},
        {"#MEMORY#", yesNo(notice.ConditionMemory)},
        {"#DISK#", yesNo(notice.ConditionDisk)},
        {"#CPU#", yesNo(notice.ConditionCpu)},
        {"#NETWORK#", yesNo(notice.ConditionNetwork)},
        {"#VISUAL#", yesNo(notice.ActionVisual)},
        {"#AUDIO#", yesNo(notice.ActionAudio)},
        {"#EMAIL#", notice.ActionEmail == 1 ? notice.EmailAddress : std::string("No")},
        {"#RESNAME#", notice.firedName},
        {"#RESTRIG#", number(notice.firedTrigger)},
        {"#RESCUR#", number(notice.firedValue)},
        {"#MEMUSED#", currentValue(now, RK::MemUsed)},
        {"#MEMPAGES#", currentValue(now, RK::MemPages)},
        {"#MEMPAGEFILE#", currentValue(now, RK::MemPagefile)},
        {"#CPULOAD#", currentValue(now, RK::CpuLoad)},
        {"#CPUPROCESS#", currentValue(now, RK::CpuProcess)},
        {"#CPUTHREAD#", currentValue(now, RK::CpuThread)},
        {"#DISKREAD#", currentValue(now, RK::DiskRead)},
        {"#DISKWRITE#", currentValue(now, RK::DiskWrite)},
        {"#DISKTOTAL#", currentValue(now, RK::DiskTotal)},
        {"#NETRECEIVE#", currentValue(now, RK::NetworkRx)},
        {"#NETSEND#", currentValue(now, RK::NetworkTx)},
        {"#NETTOTAL#", currentValue(now, RK::NetworkTotal)},
    };
    std::string result(text);
    for (const auto& [tag, value] : table) {
        replaceAll(result, tag, value);
    }
    // Last, so that a process named like a tag stays as it is named.
    replaceAll(result, kTopProcsTag, culpritLines(notice.culprits, "\r\n"));
    return result;
}

}  // namespace velkaro
