/*
 * Shows the event log read from its file as a block of summary boxes above a sortable list.
 * prepareViewLog decides whether there is anything to show and builds the dialog, and openViewLog
 * runs it. The constructor copies the categorised entries into listed_ before the list is built,
 * and the sort functions later look entries up there by row number, so listed_ must keep its order
 * and size while the list is in use.
 */
#include "records/gui/CViewLogDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "base/AppSettings.h"
#include "base/Prompt.h"
#include "records/LogTexts.h"
#include "resources/Icons.h"
#include "resources/ResourceIds.h"
#include "ui/CSortableListCtrl.h"
#include "ui/ControlId.h"

namespace velkaro {
namespace {

// Passes the length along because a string_view need not end in a null character. The result owns
// its characters, so a temporary string is a valid argument.
QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The boxes of the summary, in the order of summaryLines().
constexpr int kSummaryIds[] = {res::kViewLogFirstEntry,    res::kViewLogLastEntry,
                               res::kViewLogEntries,       res::kViewLogLastProblem,
                               res::kViewLogLastCondition, res::kViewLogLastAction};
// Runs parallel to kSummaryIds: the same index gives a box its id and its object name.
// buildSummary indexes both arrays with the line's place, so a further summary line needs a
// further element in each.
constexpr const char* kSummaryNames[] = {"firstEntry",  "lastEntry",     "entries",
                                         "lastProblem", "lastCondition", "lastAction"};

}  // namespace

CViewLogDlg::CViewLogDlg(const LogContents& contents, QWidget* owner)
    : CMyDialog(res::kViewLogDialog, owner) {
    setWindowTitle(QStringLiteral("View Log"));
    for (const LogEntry& entry : contents.entries) {
        // Entries without a category are left out here and so take no row number.
        if (entry.category) {
            listed_.push_back(entry);
        }
    }
    // The layout must exist before buildSummary, which adds its group through layout(). buildList
    // only creates list_, which is then added below the group with the stretch.
    auto* outer = new QVBoxLayout(this);
    buildSummary(contents.summary);
    buildList();
    outer->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    outer->addWidget(buttons);
    resize(540, 420);
}

void CViewLogDlg::buildSummary(const LogSummary& summary) {
    auto* group = new QGroupBox(QStringLiteral("Information"), this);
    auto* grid = new QGridLayout(group);
    const auto lines = summaryLines(summary);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Three rows of two label-and-box pairs.
        const int row = static_cast<int>(i % 3);
        const int column = static_cast<int>(i / 3) * 2;
        auto* box = new QLineEdit(qText(lines[i].text), group);
        box->setReadOnly(true);
        ui::assignControlId(box, kSummaryIds[i], QString::fromLatin1(kSummaryNames[i]));
        auto* label = new QLabel(qText(lines[i].label), group);
        label->setBuddy(box);
        grid->addWidget(label, row, column);
        grid->addWidget(box, row, column + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout()->addWidget(group);
}

void CViewLogDlg::buildList() {
    list_ = new ui::CSortableListCtrl(this);
    ui::assignControlId(list_, res::kViewLogList, QStringLiteral("entries"));
    list_->setColumns({{QStringLiteral("Type"), 90},
                       {QStringLiteral("Date"), 75},
                       {QStringLiteral("Time"), 75},
                       {QStringLiteral("Message"), 237}});
    list_->setIconForLetter(QLatin1Char('I'),
                            style()->standardIcon(QStyle::SP_MessageBoxInformation));
    list_->setIconForLetter(QLatin1Char('P'), style()->standardIcon(QStyle::SP_MessageBoxCritical));
    list_->setIconForLetter(QLatin1Char('C'), style()->standardIcon(QStyle::SP_MessageBoxWarning));
    list_->setIconForLetter(QLatin1Char('A'), res::loadIcon(res::kMainIcon));
    for (const LogEntry& entry : listed_) {
        list_->AddRow({qText(typeText(entry)), qText(logDateText(entry.time)),
                       qText(logTimeText(entry.time)), qText(entry.message)});
    }
    // The two time columns compare the entries' instants, not their texts, whatever the
    // operator's date and time formats.
    const auto entry = [this](int row) -> const LogEntry& {
        return listed_[static_cast<std::size_t>(row)];
    };
    list_->setColumnOrder(kDate,
                          [entry](int a, int b) { return earlierEntry(entry(a), entry(b)); });
    list_->setColumnOrder(kTime,
                          [entry](int a, int b) { return earlierInTheDay(entry(a), entry(b)); });
    list_->SetPreSort(kDate, kTime);
    list_->SortBy(kDate, false);
    list_->setFocus();
}

std::unique_ptr<CViewLogDlg> prepareViewLog(const AppSettings& settings, Prompt& prompt,
                                            QWidget* owner) {
    if (settings.logFile.logActive.load() == 0) {
        prompt.show("The log has not been activated in the settings", PromptIcon::None);
        return nullptr;
    }
    const auto contents = readLogFile(settings.logFile.logFilename.get());
    // The first test guards the second, since contents may be dereferenced only when it holds a
    // value. Both cases give the same message.
    if (!contents || contents->summary.entries == 0) {
        prompt.show("The log file has no entries", PromptIcon::None);
        return nullptr;
    }
    return std::make_unique<CViewLogDlg>(*contents, owner);
}

void openViewLog(const AppSettings& settings, Prompt& prompt, QWidget* owner) {
    // A null result means that the operator has already been told why. exec returns once the
    // dialog is closed, and the unique_ptr then deletes it.
    if (auto dialog = prepareViewLog(settings, prompt, owner)) {
        dialog->exec();
    }
}

}  // namespace velkaro
