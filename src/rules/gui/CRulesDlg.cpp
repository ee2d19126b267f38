/*
 * Edits the list of rules on a RulesCopy loaded when the dialog is built. List row n always stands
 * for copy_.rules[n], so add, edit and remove change the copy and the list together and then call
 * selectionChanged, which sets the buttons and the summary from both. The two check boxes are read
 * into the copy only in accept, just before it is stored.
 */
#include "rules/gui/CRulesDlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Prompt.h"
#include "resources/ResourceIds.h"
#include "rules/RuleSummary.h"
#include "ui/ControlId.h"
#include "ui/DialogControls.h"

namespace velkaro {
namespace {

constexpr const char* kDeleteQuestion =
    "This will delete the selected rules from the list, are you sure?";

}  // namespace

// deps is moved into d_, so the later initialisers must read d_ and not deps. copy_ is loaded from
// it and has to be declared after it.
CRulesDlg::CRulesDlg(Deps deps, QWidget* owner)
    : CMyDialog(res::kRulesDialog, owner),
      d_(std::move(deps)),
      copy_(RulesCopy::load(d_.settings, d_.store)),
      active_(new QCheckBox(QStringLiteral("Activate rules"), this)),
      recovery_(new QCheckBox(QStringLiteral("Notify when back below trigger"), this)),
      list_(new QListWidget(this)),
      add_(ui::commandButton("Add...", res::kRulesAdd, "add", this)),
      edit_(ui::commandButton("Edit...", res::kRulesEdit, "edit", this)),
      delete_(ui::commandButton("Delete...", res::kRulesDelete, "delete", this)) {
    setWindowTitle(QStringLiteral("Rules"));
    ui::assignControlId(active_, res::kRulesActive, QStringLiteral("active"));
    ui::assignControlId(recovery_, res::kRulesRecoveryNotice, QStringLiteral("recoveryNotice"));
    ui::assignControlId(list_, res::kRulesList, QStringLiteral("rules"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->installEventFilter(this);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(edit_);
    buttons->addWidget(delete_);
    buttons->addStretch();
    auto* rules = new QHBoxLayout;
    rules->addWidget(list_, 1);
    rules->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(active_);
    layout->addLayout(rules);
    layout->addWidget(recovery_);
    layout->addWidget(buildInformation());
    layout->addWidget(ui::okCancelButtons(this));

    connect(add_, &QPushButton::clicked, this, &CRulesDlg::add);
    connect(edit_, &QPushButton::clicked, this, &CRulesDlg::edit);
    connect(delete_, &QPushButton::clicked, this, &CRulesDlg::remove);
    connect(list_, &QListWidget::itemSelectionChanged, this, &CRulesDlg::selectionChanged);
    connect(list_, &QListWidget::itemDoubleClicked, this, &CRulesDlg::edit);

    // Only the value 1 shows as ticked. A stored 2, say, would appear unticked and be written back
    // as 0 on OK.
    active_->setChecked(copy_.rulesActive == 1);
    recovery_->setChecked(copy_.recoveryNotice == 1);
    // The rows must exist before the first selectionChanged, which then disables Edit and Delete
    // and leaves the summary blank, as nothing is selected yet.
    showRules();
    selectionChanged();
}

QWidget* CRulesDlg::buildInformation() {
    auto* group = new QGroupBox(QStringLiteral("Information"), this);
    // The order of these rows is the order of the texts in selectionChanged; both are matched by
    // index alone.
    summary_ = ui::addTextRows(new QFormLayout(group),
                               std::array<ui::TextRow, 5>{{{"Host", res::kRulesHost},
                                                           {"Resources", res::kRulesResources},
                                                           {"Actions", res::kRulesActions},
                                                           {"Exceed", res::kRulesExceed},
                                                           {"Triggers", res::kRulesTriggers}}},
                               280);
    return group;
}

void CRulesDlg::showRules() {
    // Signals are held back while the list is rebuilt, so selectionChanged does not run on a
    // half-filled list. The caller has to call it afterwards.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const RuleEntry& rule : copy_.rules) {
        list_->addItem(QString::fromStdString(rule.Name));
    }
}

void CRulesDlg::selectionChanged() {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    delete_->setEnabled(!selected.isEmpty());
    add_->setEnabled(!copy_.full());
    // Edit and the summary need exactly one selected rule. With none or several, an empty
    // RuleSummary blanks the five texts and their labels are disabled.
    const bool one = selected.size() == 1;
    edit_->setEnabled(one);
    const RuleSummary summary =
        one ? summarize(copy_.rules[static_cast<std::size_t>(list_->row(selected.front()))])
            : RuleSummary{};
    const std::array<const std::string*, 5> texts = {
        &summary.host, &summary.resources, &summary.actions, &summary.exceed, &summary.triggers};
    for (std::size_t i = 0; i < summary_.size(); ++i) {
        summary_[i]->setText(QString::fromStdString(*texts[i]));
        summary_[i]->setEnabled(one);
    }
}

CAddRuleDlg::Deps CRulesDlg::addRuleDeps() const {
    return CAddRuleDlg::Deps{d_.settings, d_.store, d_.prompt};
}

void CRulesDlg::add() {
    CAddRuleDlg dialog(addRuleDeps(), this);
    // The copy takes the rule before the list does. If append refuses because the copy is full, no
    // row is added and the two stay in step.
    if (dialog.exec() != QDialog::Accepted || !copy_.append(dialog.rule())) {
        return;
    }
    list_->addItem(QString::fromStdString(dialog.rule().Name));
    // The new rule may have filled the copy, in which case this disables Add.
    selectionChanged();
}

void CRulesDlg::edit() {
    // The current row is used, not the selection, since a double-click also leads here; the range
    // check covers a list without a current row.
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(copy_.rules.size())) {
        return;
    }
    CAddRuleDlg dialog(addRuleDeps(), this);
    dialog.setRule(copy_.rules[static_cast<std::size_t>(row)]);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    copy_.rules[static_cast<std::size_t>(row)] = dialog.rule();
    list_->item(row)->setText(QString::fromStdString(dialog.rule().Name));
    // The edited row becomes the only selected one. The closing call rebuilds the summary from the
    // replaced rule even if the selection itself did not change.
    list_->clearSelection();
    list_->setCurrentRow(row);
    selectionChanged();
}

void CRulesDlg::remove() {
    std::vector<int> rows;
    for (const QListWidgetItem* item : list_->selectedItems()) {
        rows.push_back(list_->row(item));
    }
    // The empty check comes first, so Delete pressed in the list with nothing selected asks no
    // question. The button is disabled in that state, but the key still arrives here.
    if (rows.empty() || d_.prompt.show(kDeleteQuestion, PromptIcon::Question,
                                       PromptButtons::OkCancel) != PromptAnswer::Ok) {
        return;
    }
    // The rows may come in selection order, because the copy sorts them itself. All row numbers
    // are collected before anything is erased, so they refer to the same list.
    copy_.remove(std::move(rows));
    showRules();
    selectionChanged();
}

bool CRulesDlg::eventFilter(QObject* watched, QEvent* event) {
    // The Delete key takes the same path as the button, question included, and is consumed here so
    // that the list does not handle it too.
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        remove();
        return true;
    }
    return CMyDialog::eventFilter(watched, event);
}

void CRulesDlg::accept() {
    // The copy gets plain 0 or 1 here, and the comparison below relies on that. Until this point
    // the boxes have changed nothing but themselves.
    copy_.rulesActive = active_->isChecked() ? 1 : 0;
    copy_.recoveryNotice = recovery_->isChecked() ? 1 : 0;
    // The reload is asked for first: storing RulesActive wakes a resting evaluator at once,
    // and its first pass must not judge the new rules by the exceed times of the old ones.
    if (copy_.rulesActive == 1 && d_.reloadRules) {
        d_.reloadRules();
    }
    storeRules(copy_, d_.settings, d_.store);
    CMyDialog::accept();
}

}  // namespace velkaro
