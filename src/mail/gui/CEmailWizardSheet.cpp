/*
 * Joins three pages of check boxes into one wizard sheet and collects their ticks by page
 * position.
 */
#include "mail/gui/CEmailWizardSheet.h"

#include "mail/gui/EmailWizardPage.h"
#include "resources/ResourceIds.h"

namespace velkaro {

CEmailWizardSheet::CEmailWizardSheet(QWidget* owner)
    : CMyPropertySheet(QStringLiteral("Email Message Wizard"), owner) {
    const auto pages = mail::wizardPages();
    // Box numbers run on across pages: if the first page started at 100 and had 8 boxes, the
    // second would start at 108.
    const int settingsFirst = res::kEmailWizardBoxFirst + static_cast<int>(boxCount(pages[0]));
    const int resourcesFirst = settingsFirst + static_cast<int>(boxCount(pages[1]));
    addPage(new CEmailWizardOneDlg(res::kEmailWizardBoxFirst));
    addPage(new CEmailWizardTwoDlg(settingsFirst));
    addPage(new CEmailWizardThreeDlg(resourcesFirst));
}

EmailWizardPage* CEmailWizardSheet::wizardPage(int index) const {
    // The cast holds because the constructor adds only pages derived from EmailWizardPage.
    return static_cast<EmailWizardPage*>(page(index));
}

mail::WizardChoices CEmailWizardSheet::choices() const {
    mail::WizardChoices out;
    for (int i = 0; i < pageCount() && i < static_cast<int>(out.size()); ++i) {
        // A page never shown keeps its empty entry, although its boxes start ticked.
        if (page(i)->initialised()) {
            out[static_cast<std::size_t>(i)] = wizardPage(i)->ticks();
        }
    }
    return out;
}

}  // namespace velkaro
