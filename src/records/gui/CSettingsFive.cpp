/*
 * Edits the report settings through a private copy, on top of the file controls that the base page
 * supplies. initialisePage fills the controls from the copy, validate reads them back into it, and
 * apply hands it on to the program's settings, so apply must follow a successful validate. Leaving
 * the page adds the base page's file check.
 */
#include "records/gui/CSettingsFive.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "base/AppSettings.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"
#include "ui/IntegerBox.h"

namespace velkaro {

namespace {

// The initialisers go by position and must follow the field order of RecordFileTexts; two swapped
// ids or texts would still compile.
RecordFileTexts reportTexts() {
    return {res::kReportActiveBox,
            res::kReportFilenameBox,
            res::kReportBrowse,
            res::kReportClear,
            "Activate report file",
            "report",
            {QStringLiteral("Create/Open Report File"), QStringLiteral("Report File (*.txt)"),
             QStringLiteral("txt"), QStringLiteral("report")},
            "Failed to create report file",
            "Clear all entries in the report file?",
            "Unable to clear the entries in the report file"};
}

}  // namespace

// The base is constructed first and takes deps over, so copy_ reads the settings through d_ and
// not through the moved-from parameter.
CSettingsFive::CSettingsFive(RecordPageDeps deps)
    : RecordFilePage(res::kReportPage, QStringLiteral("Report"), std::move(deps), reportTexts()),
      copy_(reportCopyOf(d_.settings)),
      average_(new QCheckBox(QStringLiteral("Write average values instead of current"), this)),
      intervalLabel_(new QLabel(QStringLiteral("Write interval (min)"), this)),
      interval_(new QLineEdit(this)) {
    ui::assignControlId(average_, res::kReportAverageBox, QStringLiteral("reportAverage"));
    ui::assignControlId(intervalLabel_, res::kReportIntervalLabel,
                        QStringLiteral("reportIntervalLabel"));
    ui::assignControlId(interval_, res::kReportIntervalBox, QStringLiteral("reportInterval"));
    ui::acceptDigitsOnly(interval_);
    interval_->setMaxLength(5);
    interval_->setMaximumWidth(interval_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                               16);
    rows()->addWidget(average_, 0, 0, 1, 3);
    rows()->addWidget(intervalLabel_, 1, 0);
    rows()->addWidget(interval_, 1, 1);
    rows()->setColumnStretch(2, 1);
    addDependent(average_);
    addDependent(intervalLabel_);
    addDependent(interval_);
}

void CSettingsFive::initialisePage() {
    activeBox()->setChecked(copy_.reportActive == 1);
    average_->setChecked(copy_.reportAverage == 1);
    interval_->setText(QString::number(copy_.reportInterval));
    filenameBox()->setText(QString::fromStdString(copy_.reportFilename));
    // setChecked emits toggled only when the state changes, so a box that stays unticked needs
    // this call to disable its dependents.
    updateEnabling();
}

bool CSettingsFive::validate() {
    const auto interval =
        ui::readInteger(interval_, settingEntry(SettingId::ReportInterval).range, d_.prompt);
    // Returning before the first assignment leaves the whole copy as it was when the interval is
    // refused.
    if (!interval) {
        return false;
    }
    copy_.reportActive = activeBox()->isChecked() ? 1 : 0;
    copy_.reportAverage = average_->isChecked() ? 1 : 0;
    copy_.reportInterval = *interval;
    copy_.reportFilename = filenameBox()->text().toStdString();
    return true;
}

bool CSettingsFive::onLeave() {
    // validate runs first, so a refused interval stops here before fileReady can create the file.
    return validate() && fileReady();
}

void CSettingsFive::apply() {
    applyReportSettings(d_.settings, d_.store, d_.log, copy_);
}

std::string CSettingsFive::fileInForce() const {
    return d_.settings.report.reportFilename.get();
}

}  // namespace velkaro
