/*
 * Lets the operator edit the event log's switch, file and event selection in a private copy of the
 * settings. The list's row order doubles as the bit order of the details mask, both when rows are
 * selected from the copy and when they are read back. Leaving the page refreshes the copy before
 * checking it, and apply passes on the copy as last refreshed.
 */
#include "records/gui/CSettingsFour.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "base/AppSettings.h"
#include "base/Prompt.h"
#include "records/EventCategory.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"

namespace velkaro {

namespace {

// The position here is the bit number in the details mask: Information is bit 0 and Action bit 3.
// Reordering the array would change what a stored mask selects.
constexpr EventCategory kListed[] = {EventCategory::Information, EventCategory::Problem,
                                     EventCategory::Condition, EventCategory::Action};

RecordFileTexts logTexts() {
    return {res::kLogActiveBox,
            res::kLogFilenameBox,
            res::kLogBrowse,
            res::kLogClear,
            "Activate log file",
            "log",
            {QStringLiteral("Create/Open Log File"), QStringLiteral("Log File (*.log)"),
             QStringLiteral("log"), QStringLiteral("velkaro")},
            "Failed to create log file",
            "Clear all entries in the log file?",
            "Unable to clear the entries in the log file"};
}

}  // namespace

CSettingsFour::CSettingsFour(RecordPageDeps deps)
    : RecordFilePage(res::kLogFilePage, QStringLiteral("Log File"), std::move(deps), logTexts()),
      copy_(eventLogSettingsOf(d_.settings)),
      eventsLabel_(new QLabel(QStringLiteral("Events to log"), this)),
      events_(new QListWidget(this)) {
    ui::assignControlId(eventsLabel_, res::kLogEventsLabel, QStringLiteral("logEventsLabel"));
    ui::assignControlId(events_, res::kLogEventsList, QStringLiteral("logEvents"));
    events_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (EventCategory c : kListed) {
        const std::string_view name = nameOf(c);
        events_->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    // sizeHintForRow needs an item to measure, so the height is set after the loop. The factor 4
    // is the number of rows: a row hint of 17 and a frame of 1 give 68 + 2 + 4 = 74 pixels.
    events_->setMaximumHeight(events_->sizeHintForRow(0) * 4 + 2 * events_->frameWidth() + 4);
    rows()->addWidget(eventsLabel_, 0, 0, Qt::AlignTop);
    rows()->addWidget(events_, 0, 1);
    addDependent(eventsLabel_);
    addDependent(events_);
}

void CSettingsFour::initialisePage() {
    activeBox()->setChecked(copy_.active == 1);
    filenameBox()->setText(QString::fromStdString(copy_.filename));
    for (int i = 0; i < events_->count(); ++i) {
        // With details 5, binary 0101, rows 0 and 2 are selected.
        events_->item(i)->setSelected((copy_.details & (1U << i)) != 0);
    }
    updateEnabling();
}

std::uint32_t CSettingsFour::selectedDetails() const {
    std::uint32_t bits = 0;
    for (int i = 0; i < events_->count(); ++i) {
        if (events_->item(i)->isSelected()) {
            bits |= 1U << i;
        }
    }
    return bits;
}

// Accepts whatever the controls hold, even a ticked box with no event selected; onLeave makes that
// check.
bool CSettingsFour::validate() {
    copy_.active = activeBox()->isChecked() ? 1 : 0;
    copy_.details = selectedDetails();
    copy_.filename = filenameBox()->text().toStdString();
    return true;
}

bool CSettingsFour::onLeave() {
    validate();
    if (!fileReady()) {
        return false;
    }
    // An empty selection matters only with the log switched on; the list is then enabled and can
    // take the focus.
    if (copy_.active == 1 && copy_.details == 0) {
        d_.prompt.show("You have to select at least one event to log if the log file is active",
                       PromptIcon::None);
        events_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void CSettingsFour::apply() {
    applyLogFileSettings(d_.settings, d_.store, d_.log, copy_);
}

std::string CSettingsFour::fileInForce() const {
    return d_.settings.logFile.logFilename.get();
}

}  // namespace velkaro
