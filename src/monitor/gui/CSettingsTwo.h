#pragma once

#include "ui/CMyPropertyPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace velkaro {

class AppSettings;
class Prompt;
class RegistryStore;

// The Statistics page of the Global Settings sheet (dialog 156): the Top 10 list, current
// or average values, the update interval, and an estimate of the bandwidth they need.
class CSettingsTwo final : public ui::CMyPropertyPage {
    Q_OBJECT
public:
    struct Deps {
        AppSettings& settings;
        RegistryStore& store;
        Prompt& prompt;
    };

    explicit CSettingsTwo(Deps deps);

    bool validate() override;
    void apply() override;

protected:
    void initialisePage() override;

private:
    struct Copy {
        std::uint32_t top10Active, averageActive, queryInterval, top10MinDis;
    };

    void showTop10Controls();
    void showEstimate();
    [[nodiscard]] std::int64_t typedInterval() const;

    Deps d_;
    Copy copy_;
    QCheckBox* top10_;
    QCheckBox* top10MinDis_;
    QCheckBox* average_;
    QLineEdit* interval_;
    QLabel* bandwidth_;
    QLabel* when_;
    QComboBox* processes_;
    QLabel* processesLabel_;
};

}  // namespace velkaro
