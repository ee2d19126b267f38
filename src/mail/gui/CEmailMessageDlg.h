#pragma once

#include <QPointer>

#include "mail/EmailSettingsStore.h"
#include "mail/gui/CEmailTagsHelpSheet.h"
#include "mail/gui/EmailDialogDeps.h"
#include "ui/CMyDialog.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velkaro {

// The Edit Email Message dialog (171): the subject and body templates. OK stores both at
// once, whatever becomes of the sheet that opened it; Cancel discards them. "Wizard..."
// builds a template from check boxes, "Help..." lists the tags.
class CEmailMessageDlg final : public ui::CMyDialog {
    Q_OBJECT
public:
    using Deps = EmailDialogDeps;

    CEmailMessageDlg(Deps deps, QWidget* owner);

    [[nodiscard]] QLineEdit* subjectBox() const { return subject_; }
    [[nodiscard]] QPlainTextEdit* bodyBox() const { return body_; }
    // The boxes' texts as they would be stored (the body's line ends CR LF).
    [[nodiscard]] mail::EmailTemplates typed() const;
    // The "Email Tags Help" sheet, while it is open.
    [[nodiscard]] CEmailTagsHelpSheet* helpSheet() const { return help_; }

    void accept() override;

private:
    void showTemplates(const mail::EmailTemplates& templates);
    void runWizard();
    void openHelp();

    Deps d_;
    mail::EmailTemplates opened_;  // what the boxes showed when the dialog opened
    QLineEdit* subject_;
    QPlainTextEdit* body_;
    QPushButton* wizardButton_;
    QPushButton* helpButton_;
    QPointer<CEmailTagsHelpSheet> help_;
};

}  // namespace velkaro
