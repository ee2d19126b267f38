#pragma once

#include "records/RecordPagesApply.h"
#include "records/gui/RecordFilePage.h"

class QLabel;
class QListWidget;

namespace velkaro {

// The Log File page of the Global Settings sheet (dialog 160): the event log switched on
// or off, the kinds of event it records and its file.
class CSettingsFour final : public RecordFilePage {
    Q_OBJECT
public:
    explicit CSettingsFour(RecordPageDeps deps);

    [[nodiscard]] QListWidget* eventsList() const { return events_; }

    bool onLeave() override;
    bool validate() override;
    void apply() override;

protected:
    void initialisePage() override;
    [[nodiscard]] std::string fileInForce() const override;

private:
    [[nodiscard]] std::uint32_t selectedDetails() const;

    EventLogSettings copy_;
    QLabel* eventsLabel_;
    QListWidget* events_;
};

}  // namespace velkaro
