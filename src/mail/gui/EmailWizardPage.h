#pragma once

#include <vector>

#include "mail/EmailWizard.h"
#include "ui/CMyPropertyPage.h"

class QCheckBox;

namespace velkaro {

// A page of the Email Message Wizard: a frame for each group of its table
// (mail/EmailWizard.h) with one check box per line, every box ticked at the start. Box
// numbers run on from `firstBoxId` in table order.
class EmailWizardPage : public ui::CMyPropertyPage {
    Q_OBJECT
public:
    EmailWizardPage(int dialogId, const mail::WizardPage& content, int firstBoxId);

    [[nodiscard]] const mail::WizardPage& content() const { return content_; }
    // A flag per box, in table order.
    [[nodiscard]] mail::WizardTicks ticks() const;
    [[nodiscard]] const std::vector<QCheckBox*>& boxes() const { return boxes_; }

private:
    const mail::WizardPage& content_;
    std::vector<QCheckBox*> boxes_;
};

// The three pages keep the names they have always had.
class CEmailWizardOneDlg final : public EmailWizardPage {
    Q_OBJECT
public:
    explicit CEmailWizardOneDlg(int firstBoxId);
};

class CEmailWizardTwoDlg final : public EmailWizardPage {
    Q_OBJECT
public:
    explicit CEmailWizardTwoDlg(int firstBoxId);
};

class CEmailWizardThreeDlg final : public EmailWizardPage {
    Q_OBJECT
public:
    explicit CEmailWizardThreeDlg(int firstBoxId);
};

}  // namespace velkaro
