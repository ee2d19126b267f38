#pragma once

#include <cstdint>

#include "ui/CMyPropertyPage.h"

class QCheckBox;
class QLineEdit;

namespace velkaro {

class AppSettings;
class Prompt;
class RegistryStore;

// The Visual page (dialog 205) of the Notification Settings sheet: which parts a visual
// notice shows, and for how long the flashing and the bar last (1 to 900).
class CVisualDlg final : public ui::CMyPropertyPage {
    Q_OBJECT
public:
    CVisualDlg(AppSettings& settings, RegistryStore& store, Prompt& prompt);

    bool validate() override;
    void apply() override;

protected:
    void initialisePage() override;

private:
    struct Copy {
        std::uint32_t balloon, dialog, effect, flash, duration;
    };

    AppSettings& settings_;
    RegistryStore& store_;
    Prompt& prompt_;
    Copy copy_;
    QCheckBox* balloon_;
    QCheckBox* dialog_;
    QCheckBox* effect_;
    QCheckBox* flash_;
    QLineEdit* duration_;
};

}  // namespace velkaro
