/*
 * Builds the form for one rule and converts between its controls and a RuleEntry. rule_ is the
 * base throughout: it starts as a new rule or is replaced by setRule, takes the trigger values
 * from the nested dialog, and is overwritten with the form's contents only when accept has passed
 * its checks. setRule has to run before exec, and rule() holds the edited result only after an
 * accepted exec. The two suggestion lists live in names_ and emails_, are mirrored in the combo
 * boxes, and go to the store directly, independent of what the caller does with the rule.
 */
#include "rules/gui/CAddRuleDlg.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/AppSettings.h"
#include "base/Prompt.h"
#include "base/RegistryBatch.h"
#include "hosts/HostListStore.h"
#include "platform/text/NoCase.h"
#include "resources/ResourceIds.h"
#include "rules/RuleChecks.h"
#include "rules/TriggerSettings.h"
#include "rules/gui/CLocalTriggersDlg.h"
#include "ui/ControlId.h"
#include "ui/DialogControls.h"
#include "ui/IntegerBox.h"

namespace velkaro {
namespace {

constexpr const char* kNoHosts =
    "You must first add a host in the host list to which the rule can be applied for";
// The rows of the resource list.
enum Resource { Cpu, Disk, Memory, Network };

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QCheckBox* checkBox(const char* text, int id, const char* name, QWidget* parent) {
    return ui::numbered(new QCheckBox(QString::fromLatin1(text), parent), id, name);
}

QComboBox* historyBox(int id, const char* name, QWidget* parent) {
    auto* box = ui::numbered(new QComboBox(parent), id, name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(220);
    return box;
}

}  // namespace

// The initialisers run in the order the members are declared. d_ therefore has to stay first,
// because the new rule and both histories are read through it.
CAddRuleDlg::CAddRuleDlg(Deps deps, QWidget* owner)
    : CMyDialog(res::kAddRuleDialog, owner),
      d_(deps),
      rule_(newRule(globalTriggersOf(d_.settings))),
      names_(RuleStore(d_.store).readHistory(RuleHistory::Name)),
      emails_(RuleStore(d_.store).readHistory(RuleHistory::Email)),
      name_(historyBox(res::kAddRuleName, "name", this)),
      resources_(new QListWidget(this)),
      host_(new QComboBox(this)),
      localTriggers_(
          checkBox("Use local triggers", res::kAddRuleLocalTriggers, "localTriggers", this)),
      triggers_(new QPushButton(QStringLiteral("Triggers..."), this)),
      exceed_(new QLineEdit(this)),
      visual_(checkBox("Visual notice", res::kAddRuleVisual, "visual", this)),
      audio_(checkBox("Audio notice", res::kAddRuleAudio, "audio", this)),
      email_(checkBox("Email notice", res::kAddRuleEmail, "email", this)),
      address_(historyBox(res::kAddRuleEmailAddress, "emailAddress", this)) {
    setWindowTitle(QStringLiteral("Add Rule"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(buildIdentifier());
    layout->addWidget(buildConditions());
    layout->addWidget(buildActions());
    layout->addWidget(ui::okCancelButtons(this));

    for (const std::string& text : HostListStore(d_.store).readTexts()) {
        host_->addItem(qs(text));
    }
    // Index -1 means no host is chosen; it arises here only when the host list is empty, and exec
    // then refuses to open the dialog.
    host_->setCurrentIndex(host_->count() > 0 ? 0 : -1);
    showHistory(name_, names_);
    showHistory(address_, emails_);
    exceed_->setText(QString::number(rule_.ExceedValue));
    triggers_->setEnabled(false);
    address_->setEnabled(false);

    // clicked comes from the operator's clicks and not from setChecked, so neither setRule nor the
    // undo in switchClicked sets off switchClicked again.
    connect(localTriggers_, &QCheckBox::clicked, this,
            [this] { switchClicked(localTriggers_, triggers_); });
    connect(email_, &QCheckBox::clicked, this, [this] { switchClicked(email_, address_); });
    connect(triggers_, &QPushButton::clicked, this, &CAddRuleDlg::openTriggers);
    // While a drop-down list is open its view receives the keys, so the filter for Delete sits on
    // the views and not on the combo boxes.
    name_->view()->installEventFilter(this);
    address_->view()->installEventFilter(this);
}

QWidget* CAddRuleDlg::buildIdentifier() {
    auto* group = new QGroupBox(QStringLiteral("Identifier"), this);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Rule name"), group));
    row->addWidget(name_, 1);
    return group;
}

QWidget* CAddRuleDlg::buildConditions() {
    auto* group = new QGroupBox(QStringLiteral("Conditions"), this);
    ui::assignControlId(resources_, res::kAddRuleResources, QStringLiteral("resources"));
    resources_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    resources_->addItems({QStringLiteral("CPU"), QStringLiteral("Disk"), QStringLiteral("Memory"),
                          QStringLiteral("Network")});
    // Room for exactly four rows plus the frame above and below: a row of 18 with a frame of 1
    // gives 18 * 4 + 2 = 74. The items must be in the list first, as the height of row 0 is
    // measured.
    resources_->setFixedHeight(resources_->sizeHintForRow(0) * 4 + 2 * resources_->frameWidth());
    ui::assignControlId(host_, res::kAddRuleHost, QStringLiteral("host"));
    ui::assignControlId(triggers_, res::kAddRuleTriggers, QStringLiteral("triggers"));
    // Push buttons in a QDialog are auto-default; without this, Enter with the focus here would
    // open the trigger dialog.
    triggers_->setAutoDefault(false);
    ui::assignControlId(exceed_, res::kAddRuleExceed, QStringLiteral("exceed"));
    ui::acceptDigitsOnly(exceed_);
    exceed_->setMaxLength(4);
    exceed_->setFixedWidth(50);

    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Resources"), group), 0, 0);
    grid->addWidget(resources_, 1, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral("Host"), group), 0, 1);
    grid->addWidget(host_, 1, 1, 1, 2);
    grid->addWidget(localTriggers_, 2, 1);
    grid->addWidget(triggers_, 2, 2);
    auto* exceed = new QHBoxLayout;
    exceed->addWidget(new QLabel(QStringLiteral("Exceed trigger for"), group));
    exceed->addWidget(exceed_);
    exceed->addWidget(new QLabel(QStringLiteral("seconds"), group));
    exceed->addStretch();
    grid->addLayout(exceed, 3, 1, 1, 2);
    return group;
}

QWidget* CAddRuleDlg::buildActions() {
    auto* group = new QGroupBox(QStringLiteral("Actions"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(visual_, 0, 0);
    grid->addWidget(audio_, 1, 0);
    grid->addWidget(email_, 2, 0);
    grid->addWidget(address_, 2, 1);
    return group;
}

void CAddRuleDlg::setRule(const RuleEntry& rule) {
    // The whole entry is kept, not just what the controls show, because the trigger values have no
    // control on this form and readRule takes them from rule_.
    rule_ = rule;
    const std::array<std::uint32_t, 4> conditions = {rule.ConditionCpu, rule.ConditionDisk,
                                                     rule.ConditionMemory, rule.ConditionNetwork};
    // The array follows the row order of the list (CPU, Disk, Memory, Network), which the Resource
    // enum also relies on; change all three together.
    for (int row = 0; row < 4; ++row) {
        resources_->item(row)->setSelected(conditions[static_cast<std::size_t>(row)] != 0);
    }
    exceed_->setText(QString::number(rule.ExceedValue));
    name_->setEditText(qs(rule.Name));
    // The first host equal without regard to case is chosen. If the rule's host is no longer in
    // the list the row stays -1, and readRule gives an empty host until the operator picks
    // another.
    int hostRow = -1;
    for (int row = 0; row < host_->count() && hostRow < 0; ++row) {
        if (equalNoCase(host_->itemText(row).toStdString(), rule.Host)) {
            hostRow = row;
        }
    }
    host_->setCurrentIndex(hostRow);
    localTriggers_->setChecked(rule.LocalTriggers != 0);
    triggers_->setEnabled(rule.LocalTriggers != 0);
    audio_->setChecked(rule.ActionAudio != 0);
    visual_->setChecked(rule.ActionVisual != 0);
    email_->setChecked(rule.ActionEmail != 0);
    address_->setEnabled(rule.ActionEmail != 0);
    address_->setEditText(qs(rule.EmailAddress));
    setWindowTitle(QStringLiteral("Edit Rule"));
}

int CAddRuleDlg::exec() {
    // Rejected is also what Cancel returns, so callers need no separate case for an empty host
    // list.
    if (host_->count() == 0) {
        d_.prompt.show(kNoHosts, PromptIcon::None);
        return QDialog::Rejected;
    }
    return CMyDialog::exec();
}

void CAddRuleDlg::showHistory(QComboBox* box, const std::vector<std::string>& items) {
    // clear() empties the edit field as well, and filling the list can select an item, so the
    // typed text is saved first and put back last, after the index is reset to -1.
    const QString typed = box->currentText();
    const QSignalBlocker quiet(box);
    box->clear();
    for (const std::string& item : items) {
        box->addItem(qs(item));
    }
    box->setCurrentIndex(-1);
    box->setEditText(typed);
}

void CAddRuleDlg::switchClicked(QCheckBox* box, QWidget* follower) {
    // The click has already changed the box, so this is the new state. If the exceed box cannot be
    // read within its limits, the tick is reversed and the follower keeps its enabled state.
    const bool ticked = box->isChecked();
    if (!ui::readInteger(exceed_, kExceedLow, kExceedHigh, d_.prompt)) {
        box->setChecked(!ticked);  // the form stays as it was, tick included
        return;
    }
    follower->setEnabled(ticked);
}

bool CAddRuleDlg::anyResourceSelected() const {
    return !resources_->selectedItems().isEmpty();
}

void CAddRuleDlg::openTriggers() {
    if (!anyResourceSelected()) {
        d_.prompt.show(messageOf(RuleCheck::NoResource), PromptIcon::None);
        return;
    }
    // Built from the selection on the form now, not from rule_: with only CPU selected, cpu is
    // false and the other three are true. The initialisers follow the struct's order, in which
    // memory comes before disk, unlike the list rows.
    const CLocalTriggersDlg::NotSelected notSelected{
        .cpu = !resources_->item(Cpu)->isSelected(),
        .memory = !resources_->item(Memory)->isSelected(),
        .disk = !resources_->item(Disk)->isSelected(),
        .network = !resources_->item(Network)->isSelected()};
    CLocalTriggersDlg dialog(rule_.triggers, notSelected, d_.prompt, this);
    if (dialog.exec() == QDialog::Accepted) {
        // The values wait in rule_ until readRule copies them along with the rest; cancelling the
        // trigger dialog leaves the earlier ones.
        rule_.triggers = dialog.triggers();
    }
}

RuleEntry CAddRuleDlg::readRule(std::uint32_t exceed) const {
    // Starting from a copy of rule_ carries over what the form does not show, such as the trigger
    // values.
    RuleEntry rule = rule_;
    const auto selected = [this](Resource r) {
        return resources_->item(r)->isSelected() ? 1U : 0U;
    };
    rule.ConditionCpu = selected(Cpu);
    rule.ConditionDisk = selected(Disk);
    rule.ConditionMemory = selected(Memory);
    rule.ConditionNetwork = selected(Network);
    rule.ExceedValue = exceed;
    rule.Name = name_->currentText().toStdString();
    rule.Host = host_->currentIndex() >= 0 ? host_->currentText().toStdString() : std::string();
    rule.LocalTriggers = localTriggers_->isChecked() ? 1 : 0;
    rule.ActionAudio = audio_->isChecked() ? 1 : 0;
    rule.ActionVisual = visual_->isChecked() ? 1 : 0;
    rule.ActionEmail = email_->isChecked() ? 1 : 0;
    // The address is taken even when the e-mail notice is off, so a disabled address is not lost
    // from the rule.
    rule.EmailAddress = address_->currentText().toStdString();
    return rule;
}

void CAddRuleDlg::accept() {
    // Each failed check returns with the dialog still open and rule_ unchanged. The exceed time
    // comes first because readRule needs it as a number.
    const auto exceed = ui::readInteger(exceed_, kExceedLow, kExceedHigh, d_.prompt);
    if (!exceed) {
        return;
    }
    const RuleEntry rule = readRule(static_cast<std::uint32_t>(*exceed));
    const RuleCheck check = checkRule(rule);
    if (check != RuleCheck::Ok) {
        d_.prompt.show(messageOf(check), PromptIcon::None);
        return;
    }
    keepInHistories(rule);
    rule_ = rule;
    CMyDialog::accept();
}

void CAddRuleDlg::keepInHistories(const RuleEntry& rule) {
    // A drop-down is rebuilt only when addToHistory reports true; showHistory keeps the typed text
    // meanwhile.
    if (addToHistory(emails_, rule.EmailAddress)) {
        showHistory(address_, emails_);
    }
    if (addToHistory(names_, rule.Name)) {
        showHistory(name_, names_);
    }
    const RuleStore histories(d_.store);
    RegistryBatch batch(d_.store);
    // The address history is written only for a rule that sends e-mail, the name history for each
    // accepted rule.
    if (rule.ActionEmail != 0) {
        histories.writeHistory(RuleHistory::Email, emails_);
    }
    histories.writeHistory(RuleHistory::Name, names_);
}

bool CAddRuleDlg::eventFilter(QObject* watched, QEvent* event) {
    // Delete pressed in either open list is consumed even if no row is highlighted; other events
    // go on to the base class.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (watched == name_->view()) {
            deleteHighlighted(name_, RuleHistory::Name);
            return true;
        }
        if (watched == address_->view()) {
            deleteHighlighted(address_, RuleHistory::Email);
            return true;
        }
    }
    return CMyDialog::eventFilter(watched, event);
}

void CAddRuleDlg::deleteHighlighted(QComboBox* box, RuleHistory history) {
    // The view's current row is the highlighted one, which can differ from the combo box's own
    // current index while the list is open.
    const int row = box->view()->currentIndex().row();
    if (row < 0 || row >= box->count()) {
        return;
    }
    std::vector<std::string>& items = history == RuleHistory::Name ? names_ : emails_;
    // The entry is looked up by its text and not by the row number, so a text missing from the
    // history removes only the drop-down row.
    const int at = historyIndexOf(items, box->itemText(row).toStdString());
    if (at >= 0) {
        items.erase(items.begin() + at);
    }
    // Removing the row can change the edit field, so the operator's text is restored. The
    // shortened history is stored at once and stays so even if the dialog is then cancelled.
    const QString typed = box->currentText();
    box->removeItem(row);
    box->setEditText(typed);
    RuleStore(d_.store).writeHistory(history, items);
}

}  // namespace velkaro
