#pragma once

#include "mail/EmailWizard.h"
#include "ui/CMyPropertySheet.h"

namespace velkaro {

class EmailWizardPage;

// The "Email Message Wizard": the Host, Settings and Resources pages, OK and Cancel. Run
// modally; after OK, choices() gives the ticks of each page that was shown.
class CEmailWizardSheet final : public ui::CMyPropertySheet {
    Q_OBJECT
public:
    explicit CEmailWizardSheet(QWidget* owner);

    [[nodiscard]] EmailWizardPage* wizardPage(int index) const;
    // The ticks of every page shown at least once; a page never shown has none.
    [[nodiscard]] mail::WizardChoices choices() const;
};

}  // namespace velkaro
