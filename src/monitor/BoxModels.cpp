/*
 * Fills the instance boxes and the Top 10 box from host names and settings, and pushes their
 * contents to the view. Filling does not empty a box first, so clearInstances() has to run before
 * the boxes are filled for another host. Each box locks itself; choiceMutex_ guards the choices
 * for the run and the left-out interfaces, and is not held during a call to a box, so the two
 * kinds of lock do not nest.
 */
#include "monitor/BoxModels.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "base/ResourceModel.h"
#include "platform/text/NoCase.h"

namespace velkaro {

namespace {

constexpr std::string_view kTop10Setting = "Top10Selection";
constexpr std::string_view kTop10Default = "CPU";

bool contains(const std::string& text, std::string_view word) {
    return text.find(word) != std::string::npos;  // case matters here, unlike the searches
}

// Works on its own copy of the name; "eth0_1" becomes "eth0/1".
std::string shownInterface(std::string name) {
    std::replace(name.begin(), name.end(), '_', '/');
    return name;
}

}  // namespace

BoxModels::BoxModels(MonitorView& view, RegistryStore& store) : view_(view), store_(store) {
    for (std::string_view item : kTop10Items) {
        top10_.add(std::string(item));
    }
    // The box sorts its items as they are added, so the default row is looked up by text after the
    // last addition instead of being taken as the first.
    top10_.select(top10_.findPrefix(kTop10Default));
}

BoxModel& BoxModels::boxOf(InstanceBox box) {
    // The enumerator's value is the array index, so the values of InstanceBox must stay within 0
    // to 2.
    return instanceBoxes_[static_cast<std::size_t>(box)];
}

const BoxModel& BoxModels::boxOf(InstanceBox box) const {
    return instanceBoxes_[static_cast<std::size_t>(box)];
}

void BoxModels::clearInstances() {
    for (BoxModel& box : instanceBoxes_) {
        box.clear();
    }
    std::lock_guard lock(choiceMutex_);
    unlisted_.clear();
}

void BoxModels::fillInstanceBox(InstanceBox box, const std::vector<std::string>& names,
                                bool addAllWhenMissing) {
    BoxModel& model = boxOf(box);
    for (const std::string& name : names) {
        // A name with "Total" anywhere in it, such as "_Total", is listed as plain "All".
        model.add(contains(name, "Total") ? std::string("All") : name);
    }
    if (addAllWhenMissing && !model.containsPrefix("All")) {
        model.add("All");
    }
    // A host with one processor or disk shows only "All".
    if (model.size() == 2) {
        // Of "0" and "All" only "All" stays, and an item such as "0 sda" goes too because the
        // search is by prefix. A pair such as "1" and "All" is left as it is.
        if (std::optional<int> zero = model.findPrefix("0")) {
            model.removeAt(*zero);
        }
    }
    // Looked up only now, since the additions and the removal shift rows. Without an "All" item
    // the search gives nullopt and nothing is selected.
    model.select(model.findPrefix("All"));
    showBox(box);
}

void BoxModels::fillNetworkBox(const std::vector<std::string>& names) {
    BoxModel& model = boxOf(InstanceBox::Network);
    // Collected locally and moved in as a whole, so a reader holding choiceMutex_ sees either the
    // previous host's list or the complete new one.
    std::vector<std::string> unlisted;
    for (const std::string& name : names) {
        const std::string shown = shownInterface(name);
        if (!contains(shown, "Loopback")) {
            model.add(shown);
        } else {
            unlisted.push_back(shown);
        }
    }
    {
        std::lock_guard lock(choiceMutex_);
        unlisted_ = std::move(unlisted);
    }
    // A loopback listed first selects nothing.
    model.select(names.empty() ? std::nullopt : model.findPrefix(shownInterface(names.front())));
    showBox(InstanceBox::Network);
}

void BoxModels::offerIoItems(bool hostHasIoCounters) {
    const std::pair<std::string_view, std::string_view> items[] = {
        {"IO Read", "IO Read (kB/sec)"},
        {"IO Write", "IO Write (kB/sec)"},
        {"IO Total", "IO Total (kB/sec)"}};
    for (const auto& [prefix, text] : items) {
        // Searched anew for each item because a removal or an addition shifts the rows. An item is
        // added only when absent, so repeated calls make no duplicates.
        const std::optional<int> at = top10_.findPrefix(prefix);
        if (!hostHasIoCounters && at) {
            // Taking out the selected item leaves nothing selected until restoreTop10Choice() or
            // selectTop10() selects again. The view is not told here; restoreTop10Choice() shows
            // the box.
            top10_.removeAt(*at);
        } else if (hostHasIoCounters && !at) {
            top10_.add(std::string(text));
        }
    }
}

std::optional<std::string> BoxModels::top10ChoiceForRun() const {
    std::lock_guard lock(choiceMutex_);
    return top10ChoiceForRun_;
}

void BoxModels::setTop10Choice(const std::string& itemText) {
    std::lock_guard lock(choiceMutex_);
    top10ChoiceForRun_ = itemText;
}

void BoxModels::setChosenInstances(const InstanceNames& names) {
    std::lock_guard lock(choiceMutex_);
    chosenInstances_ = names;
}

InstanceNames BoxModels::chosenInstances() const {
    std::lock_guard lock(choiceMutex_);
    return chosenInstances_;
}

// Compares whole names, so "1" does not match "10" as a prefix search would. The search runs on a
// copy, so the row is valid only as long as the box does not change.
std::optional<int> BoxModels::rowNamed(InstanceBox box, const std::string& name) const {
    const BoxContents items = boxOf(box).contents();
    for (std::size_t row = 0; row < items.items.size(); ++row) {
        if (equalNoCase(items.items[row], name)) {
            return static_cast<int>(row);
        }
    }
    return std::nullopt;
}

std::vector<std::string> BoxModels::choosable(InstanceBox box) const {
    std::vector<std::string> names = boxOf(box).contents().items;
    if (box == InstanceBox::Network) {
        std::lock_guard lock(choiceMutex_);
        names.insert(names.end(), unlisted_.begin(), unlisted_.end());
    }
    return names;
}

std::optional<std::string> BoxModels::unlistedInterface(const std::string& name) const {
    std::lock_guard lock(choiceMutex_);
    for (const std::string& u : unlisted_) {
        if (equalNoCase(u, name)) {
            return u;
        }
    }
    return std::nullopt;
}

std::string BoxModels::readStoredTop10Choice() {
    std::string choice;
    RegistryKey key(store_);
    key.create(RegistryRoot::CurrentUser, registry::productKey(registry::kSettings));
    key.readString(kTop10Setting, choice, kTop10Default);
    key.close();
    return choice;
}

void BoxModels::storeTop10Choice(const std::string& text) {
    RegistryKey key(store_);
    key.create(RegistryRoot::CurrentUser, registry::productKey(registry::kSettings));
    key.writeString(kTop10Setting, text);
    key.close();
}

// A choice for this run wins, and the registry is read only without one. The choice is used as a
// prefix, so "IO Read" finds "IO Read (kB/sec)". When no item begins with it, for example because
// offerIoItems() took the item out, "CPU" is selected instead and the stored text is left
// unchanged.
void BoxModels::restoreTop10Choice() {
    std::optional<std::string> choice = top10ChoiceForRun();
    if (!choice) {
        choice = readStoredTop10Choice();
    }
    std::optional<int> at = top10_.findPrefix(*choice);
    if (!at) {
        at = top10_.findPrefix(kTop10Default);
    }
    top10_.select(at);
    view_.showTop10Box(top10_.contents());
}

std::optional<std::string> BoxModels::selectInstance(InstanceBox box, int row) {
    BoxModel& model = boxOf(box);
    // A row outside the box clears the selection, and the caller gets nullopt.
    model.select(row);
    return model.selectedText();
}

void BoxModels::showBox(InstanceBox box) {
    view_.showInstanceBox(box, boxOf(box).contents());
}

void BoxModels::selectTop10(int row) {
    top10_.select(row);
    // A row outside the box gives no text, so it clears the selection but leaves the stored choice
    // alone.
    if (std::optional<std::string> text = top10_.selectedText(); text && !top10ChoiceForRun()) {
        storeTop10Choice(*text);
    }
}

}  // namespace velkaro
