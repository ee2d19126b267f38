/*
 * Edits the host list on a working copy, copy_, which is loaded in the constructor and written
 * back by accept(). Rows of the list box and indexes into copy_.entries are the same numbers, so
 * each change to the entries must be followed by the same change in the box. selectionChanged() is
 * the central refresh: it sets the buttons, the information texts and the three choosers from the
 * selected row. Additions and edits come from CAddHostDlg, and drags arrive from HostListBox as
 * move requests.
 */
#include "hosts/gui/CHostListDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/AppSettings.h"
#include "base/Prompt.h"
#include "hosts/EntryInformation.h"
#include "hosts/gui/HostListBox.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"
#include "ui/DialogControls.h"
#include "ui/IntegerBox.h"

namespace velkaro {
namespace {

// The order is that of choosers_ and of the rows in buildMonitor(); the same index is used for all
// three.
constexpr std::array<InstanceChooser, 3> kChoosers = {
    InstanceChooser::Processor, InstanceChooser::Disk, InstanceChooser::Network};
constexpr const char* kDeleteQuestion =
    "This will delete the selected host from the list, are you sure?";

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

CHostListDlg::CHostListDlg(Deps deps, QWidget* owner)
    : CMyDialog(res::kHostListDialog, owner),
      d_(deps),
      copy_(HostListCopy::load(d_.settings, d_.store)),
      active_(new QCheckBox(QStringLiteral("Activate list of hosts"), this)),
      fleetActive_(ui::numbered(new QCheckBox(QStringLiteral("Watch every host at once"), this),
                                res::kHostListFleetActive, "fleetActive")),
      list_(new HostListBox(this)),
      add_(ui::commandButton("Add...", res::kHostListAdd, "add", this)),
      edit_(ui::commandButton("Edit...", res::kHostListEdit, "edit", this)),
      delete_(ui::commandButton("Delete...", res::kHostListDelete, "delete", this)),
      interval_(ui::numbered(new QLineEdit(this), res::kHostListInterval, "interval")) {
    setWindowTitle(QStringLiteral("Host List"));
    ui::assignControlId(active_, res::kHostListActive, QStringLiteral("active"));
    ui::assignControlId(list_, res::kHostListBox, QStringLiteral("hosts"));
    ui::acceptDigitsOnly(interval_);
    // Two digits, so at most 99 can be typed; accept() checks the value against the setting's own
    // range.
    interval_->setMaxLength(2);

    auto* details = new QHBoxLayout;
    // Both builders fill the arrays that selectionChanged() writes to, so they have to run before
    // the call at the end of this constructor.
    details->addWidget(buildInformation(), 3);
    details->addWidget(buildMonitor(), 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(active_);
    layout->addWidget(fleetActive_);
    layout->addWidget(buildEntryRow());
    layout->addLayout(details);
    layout->addWidget(ui::okCancelButtons(this));

    connect(add_, &QPushButton::clicked, this, &CHostListDlg::add);
    connect(edit_, &QPushButton::clicked, this, &CHostListDlg::edit);
    connect(delete_, &QPushButton::clicked, this, &CHostListDlg::remove);
    connect(list_, &HostListBox::itemSelectionChanged, this, &CHostListDlg::selectionChanged);
    connect(list_, &HostListBox::itemDoubleClicked, this, &CHostListDlg::edit);
    connect(list_, &HostListBox::deletePressed, this, &CHostListDlg::remove);
    connect(list_, &HostListBox::moveRequested, this, &CHostListDlg::move);

    // Only the value 1 counts as on, the same test HostRoundRobin applies to its active flag.
    active_->setChecked(copy_.hostListActive == 1);
    fleetActive_->setChecked(copy_.fleetActive == 1);
    interval_->setText(QString::number(copy_.hostListInterval));
    showEntries();
    // showEntries() sends no selection signal, so the state for "nothing selected" is set by hand.
    selectionChanged();
}

QWidget* CHostListDlg::buildEntryRow() {
    auto* row = new QWidget(this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(edit_);
    buttons->addWidget(delete_);
    buttons->addStretch();
    auto* interval = new QHBoxLayout;
    interval->addWidget(interval_);
    interval->addWidget(new QLabel(QStringLiteral("Interval between hosts (min)"), row));
    interval->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(list_);
    left->addLayout(interval);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The list side has the stretch and takes the spare width, while the buttons keep theirs.
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    interval_->setFixedWidth(40);
    return row;
}

QWidget* CHostListDlg::buildInformation() {
    auto* group = new QGroupBox(QStringLiteral("Information"), this);
    // The order of the rows must match the array of texts in showInformation(), which fills the
    // labels by index.
    information_ =
        ui::addTextRows(new QFormLayout(group),
                        std::array<ui::TextRow, 3>{{{"Windows", res::kHostListWindows},
                                                    {"Installed", res::kHostListInstalled},
                                                    {"BIOS", res::kHostListBios}}},
                        220);
    for (QLabel* text : information_) {
        text->setWordWrap(true);  // a distribution's long name stays readable
    }
    return group;
}

QWidget* CHostListDlg::buildMonitor() {
    auto* group = new QGroupBox(QStringLiteral("Monitor"), this);
    auto* form = new QFormLayout(group);
    const std::array<std::pair<const char*, int>, 3> rows = {{{"CPU", res::kHostListCpu},
                                                              {"Disk", res::kHostListDisk},
                                                              {"Network", res::kHostListNetwork}}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        choosers_[i] = new QComboBox(group);
        ui::assignControlId(choosers_[i], rows[i].second,
                            QString::fromLatin1(rows[i].first).toLower());
        choosers_[i]->setMinimumWidth(140);
        const InstanceChooser chooser = kChoosers[i];
        // activated is sent when the operator picks a row and not when code changes the box, so
        // filling the choosers in showChoosers() never writes to the copy.
        connect(choosers_[i], &QComboBox::activated, this,
                [this, chooser](int row) { choose(chooser, row); });
        form->addRow(QString::fromLatin1(rows[i].first) + QLatin1Char(':'), choosers_[i]);
    }
    return group;
}

void CHostListDlg::showEntries() {
    // Clearing the box would otherwise report selection changes while it is half filled. Callers
    // therefore refresh afterwards, through selectionChanged() or by selecting a row.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const HostEntry& e : copy_.entries) {
        list_->addItem(qs(e.text));
    }
}

// Asks for the selected item and not the current one, since a list can have a current row with
// nothing selected. The result is -1 then.
int CHostListDlg::selectedRow() const {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->row(selected.front());
}

void CHostListDlg::selectionChanged() {
    const int row = selectedRow();
    edit_->setEnabled(row >= 0);
    delete_->setEnabled(row >= 0);
    // Adding does not depend on the selection, only on whether the copy has room left.
    add_->setEnabled(!copy_.full());
    showInformation(row);
    showChoosers(row);
}

void CHostListDlg::showInformation(int row) {
    // Without a selected row the default texts are shown, which clears what the previous entry
    // left behind.
    const EntryInformationTexts texts =
        row >= 0 ? entryInformation(copy_.entries[static_cast<std::size_t>(row)])
                 : EntryInformationTexts{};
    const std::array<const std::string*, 3> shown = {&texts.windows, &texts.installed, &texts.bios};
    for (std::size_t i = 0; i < information_.size(); ++i) {
        information_[i]->setText(qs(*shown[i]));
        information_[i]->setEnabled(texts.anyKnown());
    }
}

void CHostListDlg::showChoosers(int row) {
    for (std::size_t i = 0; i < choosers_.size(); ++i) {
        QComboBox* box = choosers_[i];
        // Emptied and disabled first, so that without a selected entry the box stays that way.
        box->clear();
        box->setEnabled(false);
        if (row < 0) {
            continue;
        }
        const HostEntry& e = copy_.entries[static_cast<std::size_t>(row)];
        const std::string& list = instanceListOf(e, kChoosers[i]);
        const std::vector<std::string> choices = instanceChoices(list);
        for (const std::string& name : choices) {
            box->addItem(qs(name));
        }
        // The row is looked up in the sorted choices just added, so it matches the box. A result
        // of -1 leaves the box without a current item.
        box->setCurrentIndex(chooserRow(choices, kChoosers[i], selectionOf(e, kChoosers[i])));
        box->setEnabled(chooserEnabled(list));
    }
}

void CHostListDlg::choose(InstanceChooser chooser, int row) {
    const int entry = selectedRow();
    if (entry >= 0 && row >= 0) {
        // The row is a position in the sorted choices, the same meaning chooserRow() gives it when
        // the entry is shown again.
        copy_.choose(static_cast<std::size_t>(entry), chooser, static_cast<std::uint32_t>(row));
    }
}

void CHostListDlg::add() {
    CAddHostDlg dialog(d_.addHost, this);
    dialog.setPlacementOffset(20, 20);
    // The box gets its new item only if the copy took the entry, which keeps rows and entries in
    // step.
    if (dialog.exec() != QDialog::Accepted || !copy_.append(dialog.entry())) {
        return;
    }
    // The selection is left alone, so no full refresh is needed; the Add button alone may have to
    // change.
    const QSignalBlocker quiet(list_);
    list_->addItem(qs(dialog.entry().text));
    add_->setEnabled(!copy_.full());
}

void CHostListDlg::edit() {
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    CAddHostDlg dialog(d_.addHost, this);
    dialog.setPlacementOffset(20, 20);
    dialog.setEditText(copy_.entries[static_cast<std::size_t>(row)].text);
    if (dialog.exec() == QDialog::Accepted) {
        copy_.replace(static_cast<std::size_t>(row), dialog.entry());
        list_->item(row)->setText(qs(dialog.entry().text));
        list_->setCurrentRow(row);
    }
    // Selecting a row that is already selected sends no signal, so the information and choosers of
    // the replaced entry are refreshed explicitly.
    selectionChanged();
}

void CHostListDlg::remove() {
    const int row = selectedRow();
    // The row is tested first, so pressing Delete with nothing selected asks no question.
    if (row < 0 || d_.prompt.show(kDeleteQuestion, PromptIcon::Question, PromptButtons::OkCancel) !=
                       PromptAnswer::Ok) {
        return;
    }
    copy_.remove(static_cast<std::size_t>(row));
    showEntries();
    // The rebuilt box has no selection, so this disables Edit and Delete and empties the details.
    selectionChanged();
}

void CHostListDlg::move(int from, int onto) {
    // No result means the copy was not reordered, and the box is left as it is.
    const auto at = copy_.moveEntry(from, onto);
    if (!at) {
        return;
    }
    showEntries();
    // The rebuilt box has nothing selected, so selecting the moved entry sends the signal that
    // refreshes buttons and details.
    list_->setCurrentRow(static_cast<int>(*at));
}

void CHostListDlg::accept() {
    const auto interval =
        ui::readInteger(interval_, settingEntry(SettingId::HostListInterval).range, d_.prompt);
    // Without a valid interval the dialog stays open, and neither the copy's switches nor the
    // store has been touched.
    if (!interval) {
        return;
    }
    copy_.hostListActive = active_->isChecked() ? 1 : 0;
    copy_.fleetActive = fleetActive_->isChecked() ? 1 : 0;
    copy_.hostListInterval = *interval;
    storeHostList(copy_, d_.settings, d_.store);
    CMyDialog::accept();
}

}  // namespace velkaro
