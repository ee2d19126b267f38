#pragma once

#include "rules/TriggerSet.h"
#include "ui/CMyDialog.h"

namespace velkaro {

class Prompt;
class TriggerForm;

// The Local Triggers dialog (168): one rule's own trigger values, opened by the Add Rule
// dialog's "Triggers..." 20 pixels right of and 100 below where it would open. The
// groups of resources the rule does not watch are disabled but still show, and keep,
// their values. After OK, triggers() holds all twelve boxes; Cancel changes nothing.
class CLocalTriggersDlg final : public ui::CMyDialog {
    Q_OBJECT
public:
    // Which resource groups the Add Rule dialog has not selected.
    struct NotSelected {
        bool cpu = false;
        bool memory = false;
        bool disk = false;
        bool network = false;
    };

    CLocalTriggersDlg(const TriggerSet& own, NotSelected notSelected, Prompt& prompt,
                      QWidget* owner);

    [[nodiscard]] const TriggerSet& triggers() const { return triggers_; }
    [[nodiscard]] TriggerForm& form() const { return *form_; }

    void accept() override;

private:
    TriggerSet triggers_;
    Prompt& prompt_;
    TriggerForm* form_;
};

}  // namespace velkaro
