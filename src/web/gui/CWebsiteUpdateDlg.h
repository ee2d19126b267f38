#pragma once

#include <QPointer>

#include "ui/CMyPropertyPage.h"
#include "web/WwwSettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velkaro {

class AppSettings;
class Prompt;
class RegistryStore;
class CWwwTagsHelpSheet;

// The WWW page (dialog 170) of the Notification Settings sheet: switches the website
// update on and off and sets its interval, HostChange and the script's address. Unlike
// the other pages it applies its values when it is left, so they hold even if the sheet
// is then cancelled.
class CWebsiteUpdateDlg final : public ui::CMyPropertyPage {
    Q_OBJECT
public:
    CWebsiteUpdateDlg(RegistryStore& store, AppSettings& settings, Prompt& prompt);

    // Leaving the page (for another page, or by OK): checks the interval and, with the
    // update ticked, the address; applies the values. False keeps the page in front.
    bool onLeave() override;

    // The "WWW Tags Help" sheet, while it is open.
    [[nodiscard]] CWwwTagsHelpSheet* helpSheet() const;

protected:
    void initialisePage() override;

private:
    void updateEnabling();
    void openHelp();

    RegistryStore& store_;
    AppSettings& settings_;
    Prompt& prompt_;
    WwwValues copy_;
    QCheckBox* active_;
    QCheckBox* hostChange_;
    QLabel* intervalLabel_;
    QLineEdit* interval_;
    QLabel* schemeLabel_;
    QLineEdit* scriptUrl_;
    QPushButton* helpButton_;
    QPointer<CWwwTagsHelpSheet> help_;
};

}  // namespace velkaro
