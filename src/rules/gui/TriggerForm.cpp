/*
 * Builds a grid of titled groups of number boxes from one constant table and moves values between
 * those boxes and a TriggerSet. The constructor stores each box under the index of its resource
 * kind, and box() finds it there for show(), read() and setGroupEnabled(). Filling and enabling go
 * through kAllResources while reading follows the table, so both must name the same kinds.
 */
#include "rules/gui/TriggerForm.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <limits>

#include "resources/ResourceIds.h"
#include "ui/ControlId.h"
#include "ui/IntegerBox.h"

namespace velkaro {

namespace {

using RK = ResourceKind;

struct GroupLayout {
    const char* title;
    ResourceGroup group;
    int row, column;
    struct Line {
        RK kind;
        const char* label;
        const char* name;
    };
    std::array<Line, 3> lines;
};

const std::array<GroupLayout, 4> kGroups = {{
    {"Memory",
     ResourceGroup::Memory,
     0,
     0,
     {{{RK::MemUsed, "Used (MB)", "memUsedTrig"},
       {RK::MemPages, "Pages/sec", "memPagesTrig"},
       {RK::MemPagefile, "Pagefile (%)", "memPagefileTrig"}}}},
    {"CPU",
     ResourceGroup::Cpu,
     0,
     1,
     {{{RK::CpuLoad, "Load (%)", "cpuLoadTrig"},
       {RK::CpuProcess, "Processes", "cpuProcessTrig"},
       {RK::CpuThread, "Threads", "cpuThreadTrig"}}}},
    {"Disk",
     ResourceGroup::Disk,
     1,
     0,
     {{{RK::DiskRead, "Read (%)", "diskReadTrig"},
       {RK::DiskWrite, "Write (%)", "diskWriteTrig"},
       {RK::DiskTotal, "Total (kB/s)", "diskTotalTrig"}}}},
    {"Network",
     ResourceGroup::Network,
     1,
     1,
     {{{RK::NetworkRx, "Receive (kB/s)", "networkRxTrig"},
       {RK::NetworkTx, "Send (kB/s)", "networkTxTrig"},
       {RK::NetworkTotal, "Total (kB/s)", "networkTotalTrig"}}}},
}};

}  // namespace

// Ids run on from kTriggerBoxFirst in indexOf() order: a kind with index 3 gets kTriggerBoxFirst +
// 3, so a change to that order moves the ids.
int TriggerForm::boxId(ResourceKind kind) {
    return res::kTriggerBoxFirst + static_cast<int>(indexOf(kind));
}

TriggerForm::TriggerForm(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (const GroupLayout& g : kGroups) {
        auto* box = new QGroupBox(QString::fromLatin1(g.title), this);
        auto* form = new QFormLayout(box);
        for (const auto& line : g.lines) {
            auto* edit = new QLineEdit(box);
            ui::assignControlId(edit, boxId(line.kind), QString::fromLatin1(line.name));
            ui::acceptDigitsOnly(edit);
            // Ten digits are enough for 4294967295 but also admit 9999999999, so read() still has
            // to check the range.
            edit->setMaxLength(10);
            edit->setAlignment(Qt::AlignRight);
            form->addRow(QString::fromLatin1(line.label), edit);
            // A kind missing from kGroups would leave its slot null, and show() would then call
            // setText() through a null pointer.
            boxes_[indexOf(line.kind)] = edit;
        }
        grid->addWidget(box, g.row, g.column);
    }
}

void TriggerForm::show(const TriggerSet& set) {
    for (ResourceKind kind : kAllResources) {
        box(kind)->setText(QString::number(set[kind]));
    }
}

bool TriggerForm::read(TriggerSet& set, Prompt& prompt) const {
    // Values gather in a local set, so a refused box leaves the caller's set as it was.
    TriggerSet values;
    // In the order the groups stand, so the first refused box is the one the operator sees
    // first.
    for (const GroupLayout& g : kGroups) {
        for (const auto& line : g.lines) {
            const auto value = ui::readInteger(box(line.kind), 0,
                                               std::numeric_limits<std::uint32_t>::max(), prompt);
            if (!value) {
                return false;
            }
            // The limits passed above keep the value within 32 bits, so the cast drops nothing.
            values[line.kind] = static_cast<std::uint32_t>(*value);
        }
    }
    set = values;
    return true;
}

void TriggerForm::setGroupEnabled(ResourceGroup group, bool enabled) {
    for (ResourceKind kind : kAllResources) {
        if (groupOf(kind) == group) {
            box(kind)->setEnabled(enabled);
        }
    }
}

}  // namespace velkaro
