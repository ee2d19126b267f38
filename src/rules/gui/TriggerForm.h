#pragma once

#include <QWidget>
#include <array>

#include "rules/TriggerSet.h"

class QLineEdit;

namespace velkaro {

class Prompt;

// The twelve trigger boxes in their four groups (Memory and CPU above, Disk and Network
// below), shared by the Triggers page and the Local Triggers dialog. Each box takes
// digits only and holds an unsigned 32-bit value.
class TriggerForm final : public QWidget {
    Q_OBJECT
public:
    explicit TriggerForm(QWidget* parent);

    void show(const TriggerSet& set);
    // Reads every box, disabled ones included; false (after the standard number
    // message, with the box in focus) when a box holds no number of 32 bits.
    bool read(TriggerSet& set, Prompt& prompt) const;
    void setGroupEnabled(ResourceGroup group, bool enabled);

    [[nodiscard]] QLineEdit* box(ResourceKind kind) const { return boxes_[indexOf(kind)]; }
    [[nodiscard]] static int boxId(ResourceKind kind);

private:
    std::array<QLineEdit*, kResourceCount> boxes_{};
};

}  // namespace velkaro
