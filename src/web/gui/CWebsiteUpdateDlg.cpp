/*
 * Edits the website update settings on a property page and applies them when the page is left.
 * copy_ holds the values last applied: initialisePage fills the controls from it, and onLeave
 * reads them back, checks them, stores them and renews copy_. The check box for the update governs
 * whether the other controls are enabled. The help sheet is opened on demand and tracked by a
 * pointer that clears itself.
 */
#include "web/gui/CWebsiteUpdateDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/AppSettings.h"
#include "base/Prompt.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"
#include "ui/IntegerBox.h"
#include "web/WebsiteForm.h"
#include "web/gui/CWwwTagsHelpSheet.h"

namespace velkaro {
namespace {

constexpr const char* kInvalidUrl =
    "You must enter a valid URL to the script if you activate the website update";

}  // namespace

CWebsiteUpdateDlg::CWebsiteUpdateDlg(RegistryStore& store, AppSettings& settings, Prompt& prompt)
    : ui::CMyPropertyPage(res::kWwwPage, QStringLiteral("WWW")),
      store_(store),
      settings_(settings),
      prompt_(prompt),
      copy_(wwwValuesOf(settings)),
      active_(new QCheckBox(QStringLiteral("Activate website update"), this)),
      hostChange_(new QCheckBox(QStringLiteral("Always update after host changes"), this)),
      intervalLabel_(new QLabel(QStringLiteral("Update interval (min)"), this)),
      interval_(new QLineEdit(this)),
      schemeLabel_(new QLabel(QStringLiteral("http://"), this)),
      scriptUrl_(new QLineEdit(this)),
      helpButton_(new QPushButton(QStringLiteral("Help..."), this)) {
    ui::assignControlId(active_, res::kWwwActive, QStringLiteral("active"));
    ui::assignControlId(hostChange_, res::kWwwHostChange, QStringLiteral("hostChange"));
    ui::assignControlId(interval_, res::kWwwInterval, QStringLiteral("interval"));
    ui::assignControlId(scriptUrl_, res::kWwwScriptUrl, QStringLiteral("scriptUrl"));
    ui::assignControlId(helpButton_, res::kWwwHelp, QStringLiteral("help"));
    ui::acceptDigitsOnly(interval_);
    interval_->setMaximumWidth(60);

    auto* layout = new QGridLayout(this);
    layout->addWidget(active_, 0, 0, 1, 3);
    layout->addWidget(hostChange_, 1, 0, 1, 3);
    layout->addWidget(intervalLabel_, 2, 0);
    layout->addWidget(interval_, 2, 1);
    layout->addWidget(schemeLabel_, 3, 0);
    layout->addWidget(scriptUrl_, 3, 1, 1, 2);
    layout->addWidget(helpButton_, 4, 2, Qt::AlignRight);
    layout->setRowStretch(5, 1);
    layout->setColumnStretch(2, 1);

    connect(active_, &QCheckBox::toggled, this, &CWebsiteUpdateDlg::updateEnabling);
    connect(helpButton_, &QPushButton::clicked, this, &CWebsiteUpdateDlg::openHelp);
}

void CWebsiteUpdateDlg::initialisePage() {
    active_->setChecked(copy_.active == 1);
    hostChange_->setChecked(copy_.hostChange == 1);
    interval_->setText(QString::number(copy_.interval));
    scriptUrl_->setText(QString::fromStdString(copy_.scriptUrl));
    // Called directly because toggled is sent only on a change: a new box is unticked, so setting
    // it to unticked sends nothing and the other controls would stay enabled.
    updateEnabling();
}

void CWebsiteUpdateDlg::updateEnabling() {
    const bool on = active_->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{
             hostChange_, intervalLabel_, interval_, schemeLabel_, scriptUrl_, helpButton_}) {
        control->setEnabled(on);
    }
}

bool CWebsiteUpdateDlg::onLeave() {
    // A page never initialised has empty controls, and reading them would replace good settings
    // with nothing.
    if (!initialised()) {
        return true;
    }
    // Changes go into a separate copy, so a failed check below leaves copy_ as it was.
    WwwValues typed = copy_;
    // The interval is checked even with the update unticked, since it is stored either way. The
    // allowed range comes from the setting's own entry.
    const auto interval =
        ui::readInteger(interval_, settingEntry(SettingId::WwwInterval).range, prompt_);
    if (!interval) {
        return false;
    }
    typed.interval = *interval;
    typed.active = active_->isChecked() ? 1 : 0;
    typed.hostChange = hostChange_->isChecked() ? 1 : 0;
    typed.scriptUrl = scriptUrl_->text().toStdString();
    // An address that fails the check is accepted while the update is off, so the user can switch
    // the update off without correcting it first.
    if (typed.active == 1 && !scriptUrlValid(typed.scriptUrl)) {
        prompt_.show(kInvalidUrl, PromptIcon::None);
        // Only the value in memory changes here; the stored settings and copy_ keep their earlier
        // values.
        settings_.www.active.store(0);  // the update in force stops at once
        scriptUrl_->setFocus();
        return false;
    }
    storeWwwValues(store_, settings_, typed);
    // Keeps copy_ equal to what was just applied, as the next call starts from it.
    copy_ = typed;
    return true;
}

CWwwTagsHelpSheet* CWebsiteUpdateDlg::helpSheet() const {
    return help_;
}

void CWebsiteUpdateDlg::openHelp() {
    // The sheet deletes itself when closed and the QPointer then turns null, so a later click
    // builds a new one; while it is open, the click only brings it to the front.
    if (help_ == nullptr) {
        // Owned by the window around the page and not by the page, so it goes when that window is
        // destroyed.
        help_ = new CWwwTagsHelpSheet(window());
        help_->show();
    }
    help_->raise();
    help_->activateWindow();
}

}  // namespace velkaro
