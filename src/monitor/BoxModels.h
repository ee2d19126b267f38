#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "monitor/BoxModel.h"
#include "monitor/MonitorView.h"

namespace velkaro {

class RegistryStore;

// Instances chosen by name for one run, as the boxes show them ("All", "1", "0 sdb",
// "eth1", "lo (Loopback)"), in the order of InstanceBox; an empty name chooses nothing.
using InstanceNames = std::array<std::string, 3>;

// The main window's three instance boxes and its Top 10 box, filled while a connection is
// set up and shown through the view. The Top 10 choice is kept in the settings
// (Top10Selection), unless a choice given for this run replaces it.
class BoxModels {
public:
    BoxModels(MonitorView& view, RegistryStore& store);

    [[nodiscard]] BoxContents contents(InstanceBox box) const { return boxOf(box).contents(); }
    [[nodiscard]] BoxContents top10Contents() const { return top10_.contents(); }
    // The Top 10 box's current text; empty with nothing chosen.
    [[nodiscard]] std::string top10Text() const { return top10_.selectedText().value_or(""); }

    // Empties the three instance boxes (the view empties its own copies).
    void clearInstances();
    // Fills a processor or disk box from the host's instance names: "All" for the total,
    // and only "All" for a host with a single instance.
    void fillInstanceBox(InstanceBox box, const std::vector<std::string>& names,
                         bool addAllWhenMissing);
    // Fills the network box with the host's interfaces ("_" shown as "/"), loopbacks left
    // out, and selects the first interface the host lists.
    void fillNetworkBox(const std::vector<std::string>& names);
    // Takes the per-process IO items out of the Top 10 box, or puts them back.
    void offerIoItems(bool hostHasIoCounters);
    // Selects the stored (or given) Top 10 choice, "CPU" when no item begins with it.
    void restoreTop10Choice();

    // The operator picked `row` of a box; the text of the row, if any, is returned.
    std::optional<std::string> selectInstance(InstanceBox box, int row);
    // Shows the box as it is now.
    void showBox(InstanceBox box);
    // The operator picked `row` of the Top 10 box; stored unless a choice for this run is set.
    void selectTop10(int row);
    // A choice for this run that replaces the stored one and is never written back.
    void setTop10Choice(const std::string& itemText);

    // Instances chosen for this run, applied after every connection's set-up.
    void setChosenInstances(const InstanceNames& names);
    [[nodiscard]] InstanceNames chosenInstances() const;
    // The row of the box whose item is `name` (case ignored), if any.
    [[nodiscard]] std::optional<int> rowNamed(InstanceBox box, const std::string& name) const;
    // The names an instance of the box can be chosen by: its items, and for the network box
    // also the interfaces it leaves out (the loopbacks), as the host names them with "/".
    [[nodiscard]] std::vector<std::string> choosable(InstanceBox box) const;
    // The interface the network box leaves out whose name is `name` (case ignored), if any.
    [[nodiscard]] std::optional<std::string> unlistedInterface(const std::string& name) const;

private:
    BoxModel& boxOf(InstanceBox box);
    [[nodiscard]] const BoxModel& boxOf(InstanceBox box) const;
    [[nodiscard]] std::optional<std::string> top10ChoiceForRun() const;
    std::string readStoredTop10Choice();
    void storeTop10Choice(const std::string& text);

    MonitorView& view_;
    RegistryStore& store_;
    std::array<BoxModel, 3> instanceBoxes_;  // in the order of InstanceBox
    BoxModel top10_;
    mutable std::mutex choiceMutex_;
    std::optional<std::string> top10ChoiceForRun_;
    InstanceNames chosenInstances_;      // under choiceMutex_
    std::vector<std::string> unlisted_;  // under choiceMutex_
};

}  // namespace velkaro
