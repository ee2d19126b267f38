#pragma once

#include <array>
#include <cstdint>

#include "ui/CMyPropertyPage.h"

class QComboBox;

namespace velkaro {

class AppSettings;
class RegistryStore;

// The Audio page (dialog 184) of the Notification Settings sheet: the three parts of the
// spoken notice, each chosen from its list.
class CAudioDlg final : public ui::CMyPropertyPage {
    Q_OBJECT
public:
    CAudioDlg(AppSettings& settings, RegistryStore& store);

    bool validate() override;
    void apply() override;

protected:
    void initialisePage() override;

private:
    AppSettings& settings_;
    RegistryStore& store_;
    std::array<std::uint32_t, 3> copy_;  // Prefix, Resource, IP
    std::array<QComboBox*, 3> lists_{};
};

}  // namespace velkaro
