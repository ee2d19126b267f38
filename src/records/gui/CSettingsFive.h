#pragma once

#include "records/RecordPagesApply.h"
#include "records/gui/RecordFilePage.h"

class QLabel;

namespace velkaro {

// The Report page of the Global Settings sheet (dialog 162): the report file switched on
// or off, current or average values, the interval in minutes and the file.
class CSettingsFive final : public RecordFilePage {
    Q_OBJECT
public:
    explicit CSettingsFive(RecordPageDeps deps);

    bool onLeave() override;
    bool validate() override;
    void apply() override;

protected:
    void initialisePage() override;
    [[nodiscard]] std::string fileInForce() const override;

private:
    ReportCopy copy_;
    QCheckBox* average_;
    QLabel* intervalLabel_;
    QLineEdit* interval_;
};

}  // namespace velkaro
