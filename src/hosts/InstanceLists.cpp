/*
 * Turns the instance names a host enumerates into the text stored in a host-list entry, and turns
 * that text back into names and rows for the choosers. The list builders write each name they keep
 * with a line feed after it; instanceChoices() splits that text and sorts it, and chooserRow()
 * finds the row for a stored selection. A stored selection is a position, not a name, so it must
 * be read against the sorted choices and not against the order stored.
 */
#include "hosts/InstanceLists.h"

#include <algorithm>

#include "base/InstanceOrder.h"
#include "monitor/InstanceSelections.h"

namespace velkaro {
namespace {

constexpr std::string_view kAll = "All";

// With {"0", "_Total"} the loop writes "0" and "All", others is 1 and two line feeds are counted,
// so the list shrinks to "All" alone. {"0", "1", "_Total"} has three line feeds and stays whole.
// An empty input gives "All" when addAll is set and an empty string otherwise.
std::string totalsAsAll(const std::vector<std::string>& instances, bool addAll) {
    std::string list;
    bool haveAll = false;
    int others = 0;
    for (const std::string& name : instances) {
        const bool total = name.find("Total") != std::string::npos;
        const std::string_view shown = total ? kAll : std::string_view(name);
        haveAll = haveAll || shown == kAll;
        others += shown == kAll ? 0 : 1;
        list.append(shown).push_back('\n');
    }
    if (addAll && !haveAll) {
        list.append(kAll).push_back('\n');
        haveAll = true;
    }
    // One instance and the whole: the whole resource is that one instance. (Two instances
    // without a total stay two, though the list then also holds two line feeds.)
    if (others == 1 && haveAll && std::count(list.begin(), list.end(), '\n') == 2) {
        list = std::string(kAll) + "\n";
    }
    return list;
}

}  // namespace

std::string processorList(const std::vector<std::string>& instances) {
    return totalsAsAll(instances, true);
}

std::string diskList(const std::vector<std::string>& instances) {
    return totalsAsAll(instances, false);
}

std::string networkList(const std::vector<std::string>& instances) {
    std::string list;
    // Taken by value because the replacement below edits the name.
    for (std::string name : instances) {
        if (name.find("Loopback") != std::string::npos) {
            continue;
        }
        std::replace(name.begin(), name.end(), '_', '/');
        list.append(name).push_back('\n');
    }
    return list;
}

std::vector<std::string> instanceNames(std::string_view list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // A last name without a line feed still counts, and two line feeds in a row give an empty
    // name.
    while (start < list.size()) {
        const std::size_t end = list.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? list.size() : end;
        names.emplace_back(list.substr(start, stop - start));
        start = stop + 1;
    }
    return names;
}

std::vector<std::string> instanceChoices(std::string_view list) {
    std::vector<std::string> names = instanceNames(list);
    std::stable_sort(names.begin(), names.end(), instanceLess);
    return names;
}

namespace {

struct ChooserFields {
    std::string HostEntry::*list;
    std::uint32_t HostEntry::*selection;
};

ChooserFields fieldsOf(InstanceChooser chooser) {
    switch (chooser) {
        case InstanceChooser::Processor:
            return {&HostEntry::cpu, &HostEntry::cpuSel};
        case InstanceChooser::Disk:
            return {&HostEntry::disk, &HostEntry::diskSel};
        case InstanceChooser::Network:
            break;
    }
    return {&HostEntry::network, &HostEntry::networkSel};
}

}  // namespace

const std::string& instanceListOf(const HostEntry& entry, InstanceChooser chooser) {
    return entry.*fieldsOf(chooser).list;
}

// The reference points into the entry, so assigning to it changes the stored choice.
std::uint32_t& selectionOf(HostEntry& entry, InstanceChooser chooser) {
    return entry.*fieldsOf(chooser).selection;
}

std::uint32_t selectionOf(const HostEntry& entry, InstanceChooser chooser) {
    return entry.*fieldsOf(chooser).selection;
}

int chooserRow(const std::vector<std::string>& choices, InstanceChooser chooser,
               std::uint32_t selection) {
    // Tested before the range check, since "nothing stored" has its own default row. With {"0",
    // "1", "All"} a processor chooser then shows row 2, while a stored 1 shows row 1 and a stored
    // 5 shows none.
    if (selection == kNoSelection) {
        if (chooser == InstanceChooser::Network) {
            return choices.empty() ? -1 : 0;
        }
        const auto all = std::find(choices.begin(), choices.end(), kAll);
        return all == choices.end() ? -1 : static_cast<int>(all - choices.begin());
    }
    return selection < choices.size() ? static_cast<int>(selection) : -1;
}

}  // namespace velkaro
