#pragma once

#include "mail/EmailSettingsStore.h"
#include "mail/gui/EmailDialogDeps.h"
#include "ui/CMyPropertyPage.h"

class QLineEdit;
class QPushButton;

namespace velkaro {

class SecureDeliveryBox;

// The Email page (dialog 161) of the Notification Settings sheet: the SMTP server and
// port, and the sender; below them how delivery is secured and the login. "Message..."
// edits the templates in a dialog of their own, which stores them on its own OK.
class CEmailDlg final : public ui::CMyPropertyPage {
    Q_OBJECT
public:
    using Deps = EmailDialogDeps;

    explicit CEmailDlg(Deps deps);

    [[nodiscard]] SecureDeliveryBox* secureDelivery() const { return secure_; }

    bool validate() override;
    void apply() override;

protected:
    void initialisePage() override;

private:
    void editMessage();

    Deps d_;
    mail::EmailPageValues copy_;
    QLineEdit* host_;
    QLineEdit* port_;
    QLineEdit* fromName_;
    QLineEdit* fromEmail_;
    QPushButton* message_;
    SecureDeliveryBox* secure_;
};

}  // namespace velkaro
