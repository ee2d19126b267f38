/*
 * Lets the user edit four statistics settings and shows a running estimate of the bandwidth they
 * cost. The constructor reads the settings into copy_, and initialisePage puts that copy into the
 * widgets. While the user types or ticks, the estimate is worked out from the widgets alone and
 * copy_ stays as it was. validate moves the widgets' values into copy_, and apply saves copy_, so
 * validate has to succeed before apply can store what was entered.
 */
#include "monitor/gui/CSettingsTwo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <limits>

#include "base/AppSettings.h"
#include "monitor/BandwidthEstimate.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"
#include "ui/IntegerBox.h"

namespace velkaro {

namespace {

using ui::assignControlId;

QCheckBox* checkBox(const char* text, int id, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    assignControlId(box, id, QString::fromLatin1(name));
    return box;
}

}  // namespace

// copy_ is filled in the order of the fields in Copy, where top10MinDis comes last, and it reads
// through d_, which must therefore stay declared before it. The widgets get this page as parent,
// so Qt deletes them with it.
CSettingsTwo::CSettingsTwo(Deps deps)
    : CMyPropertyPage(res::kStatisticsPage, QStringLiteral("Statistics")),
      d_(deps),
      copy_{d_.settings.statistics.top10Active.load(), d_.settings.statistics.averageActive.load(),
            d_.settings.statistics.queryInterval.load(), d_.settings.statistics.top10MinDis.load()},
      top10_(checkBox("Activate Top 10 list", res::kTop10ActiveBox, "top10Active", this)),
      top10MinDis_(checkBox("Disable Top 10 list when minimized", res::kTop10MinDisBox,
                            "top10MinDis", this)),
      average_(checkBox("Show average values instead of current", res::kAverageActiveBox,
                        "averageActive", this)),
      interval_(new QLineEdit(this)),
      bandwidth_(new QLabel(this)),
      when_(new QLabel(QStringLiteral("when"), this)),
      processes_(new QComboBox(this)),
      processesLabel_(new QLabel(QStringLiteral("processes"), this)) {
    assignControlId(interval_, res::kQueryIntervalBox, QStringLiteral("queryInterval"));
    assignControlId(bandwidth_, res::kBandwidth, QStringLiteral("bandwidth"));
    assignControlId(when_, res::kWhenLabel, QStringLiteral("whenLabel"));
    assignControlId(processes_, res::kProcessCountList, QStringLiteral("processCount"));
    assignControlId(processesLabel_, res::kProcessesLabel, QStringLiteral("processesLabel"));
    ui::acceptDigitsOnly(interval_);
    // Five digits allow at most 99999, and the field is made just wide enough to show them.
    interval_->setMaxLength(5);
    interval_->setMaximumWidth(interval_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                               16);
    bandwidth_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bandwidth_->setMinimumWidth(bandwidth_->fontMetrics().horizontalAdvance(QStringLiteral("000")));
    // The items keep the order of kEstimateProcessCounts, because showEstimate passes on the index
    // of the selected item and not its number.
    for (int count : kEstimateProcessCounts) {
        processes_->addItem(QString::number(count));
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top10_);
    layout->addWidget(top10MinDis_);
    layout->addWidget(average_);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Update interval (sec)"), this), 0, 0);
    grid->addWidget(interval_, 0, 1);
    auto* estimate = new QHBoxLayout;
    estimate->addWidget(bandwidth_);
    estimate->addWidget(new QLabel(QStringLiteral("kB/sec"), this));
    estimate->addWidget(when_);
    estimate->addWidget(processes_);
    estimate->addWidget(processesLabel_);
    estimate->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Bandwidth:"), this), 1, 0);
    grid->addLayout(estimate, 1, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addStretch();

    // The signals are connected after the process list is filled, since adding the first item
    // already changes the current index and would ask for an estimate too early.
    connect(top10_, &QCheckBox::toggled, this, [this] {
        showTop10Controls();
        showEstimate();
    });
    connect(interval_, &QLineEdit::textChanged, this, &CSettingsTwo::showEstimate);
    connect(processes_, &QComboBox::currentIndexChanged, this, &CSettingsTwo::showEstimate);
}

void CSettingsTwo::initialisePage() {
    // Only a stored 1 shows as ticked; another value shows as unticked, and validate then turns it
    // into 0.
    top10_->setChecked(copy_.top10Active == 1);
    top10MinDis_->setChecked(copy_.top10MinDis == 1);
    average_->setChecked(copy_.averageActive == 1);
    interval_->setText(QString::number(copy_.queryInterval));
    // findText gives -1 if the list has no "25"; the box then shows no selection and showEstimate
    // falls back to index 0.
    processes_->setCurrentIndex(processes_->findText(QStringLiteral("25")));
    // Both are called outright because setChecked emits toggled only on a change: a box that was
    // unticked and stays so would leave the process controls visible and the estimate unset.
    showTop10Controls();
    showEstimate();
}

// The process count matters to the estimate only with the Top 10 list, so its box and both labels
// come and go with the tick.
void CSettingsTwo::showTop10Controls() {
    const bool on = top10_->isChecked();
    when_->setVisible(on);
    processes_->setVisible(on);
    processesLabel_->setVisible(on);
}

// Reads the field for the estimate without complaining, since it may be half typed. The range is
// checked only in validate.
std::int64_t CSettingsTwo::typedInterval() const {
    if (const auto typed = ui::integerIn(interval_)) {
        return *typed;
    }
    // Digits too many for a number are a very long interval; anything else counts as 0.
    return interval_->text().trimmed().isEmpty() ? 0 : std::numeric_limits<std::int64_t>::max();
}

void CSettingsTwo::showEstimate() {
    // currentIndex is -1 when nothing is selected, which as a size_t would become a huge index, so
    // it is raised to 0 first.
    const int kb = bandwidthEstimate(
        top10_->isChecked(), static_cast<std::size_t>(std::max(0, processes_->currentIndex())),
        typedInterval());
    bandwidth_->setText(QString::number(kb));
}

// The interval is checked before anything is copied, so a refused value leaves copy_ wholly
// unchanged. The ticks are stored as 1 or 0, the form initialisePage compares against.
bool CSettingsTwo::validate() {
    const auto interval =
        ui::readInteger(interval_, settingEntry(SettingId::QueryInterval).range, d_.prompt);
    if (!interval) {
        return false;
    }
    copy_.top10Active = top10_->isChecked() ? 1 : 0;
    copy_.top10MinDis = top10MinDis_->isChecked() ? 1 : 0;
    copy_.averageActive = average_->isChecked() ? 1 : 0;
    copy_.queryInterval = *interval;
    return true;
}

// Writes copy_ and not the widgets, so edits made since the last successful validate are not
// saved. The four values go to the settings in one save.
void CSettingsTwo::apply() {
    d_.settings.save(d_.store, SettingWrites()
                                   .word(SettingId::Top10Active, copy_.top10Active)
                                   .word(SettingId::Top10MinDis, copy_.top10MinDis)
                                   .word(SettingId::AverageActive, copy_.averageActive)
                                   .word(SettingId::QueryInterval, copy_.queryInterval));
}

}  // namespace velkaro
