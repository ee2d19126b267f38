/*
 * Edits the subject and body templates in a modal dialog and writes them to the settings on OK.
 * Texts pass from the settings through showTemplates() into the boxes and back through typed(),
 * with the body's line ends converted on each way. The wizard only replaces what the boxes show,
 * so its result is not stored until the dialog itself is accepted. The help sheet stays open
 * beside the boxes and changes nothing in them.
 */
#include "mail/gui/CEmailMessageDlg.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/AppSettings.h"
#include "base/Prompt.h"
#include "mail/EmailWizard.h"
#include "mail/gui/CEmailTagsHelpSheet.h"
#include "mail/gui/CEmailWizardSheet.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"

namespace velkaro {

namespace {

constexpr const char* kReplaceQuestion = "This will remove any existing entries. Are you sure?";

// The system's fixed-pitch font, smoothed, so that the wizard's aligned labels line up.
QFont templateFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Stored bodies end their lines in CR LF; the edit box works with LF alone.
QString forEditing(const std::string& stored) {
    QString text = QString::fromStdString(stored);
    // Pairs go first, then lone CRs. The other way round, the CR of each pair would become an LF
    // of its own, and "a\r\nb" would show an empty line between a and b.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::string forStoring(QString edited) {
    // Expects LF alone, as toPlainText() returns it; a CR LF already present would come out as CR
    // CR LF.
    edited.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return edited.toStdString();
}

}  // namespace

// Reads the templates from the settings once, into opened_, and fills the boxes from that copy as
// the last step.
CEmailMessageDlg::CEmailMessageDlg(Deps deps, QWidget* owner)
    : CMyDialog(res::kEmailMessageDialog, owner),
      d_(deps),
      opened_(mail::emailTemplatesOf(d_.settings)),
      subject_(new QLineEdit(this)),
      body_(new QPlainTextEdit(this)),
      wizardButton_(new QPushButton(QStringLiteral("Wizard..."), this)),
      helpButton_(new QPushButton(QStringLiteral("Help..."), this)) {
    setWindowTitle(QStringLiteral("Edit Email Message"));
    ui::assignControlId(subject_, res::kEmailSubjectBox, QStringLiteral("subject"));
    ui::assignControlId(body_, res::kEmailBodyBox, QStringLiteral("body"));
    ui::assignControlId(wizardButton_, res::kEmailWizardButton, QStringLiteral("wizard"));
    ui::assignControlId(helpButton_, res::kEmailHelpButton, QStringLiteral("help"));
    subject_->setFont(templateFont());
    body_->setFont(templateFont());
    body_->setLineWrapMode(QPlainTextEdit::NoWrap);  // scrolls both ways
    body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The Tab key types a tab character into the body instead of moving to the next control.
    body_->setTabChangesFocus(false);

    auto* message = new QGroupBox(QStringLiteral("Message"), this);
    auto* grid = new QGridLayout(message);
    grid->addWidget(new QLabel(QStringLiteral("Subject"), message), 0, 0);
    grid->addWidget(subject_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Body"), message), 1, 0, Qt::AlignTop);
    grid->addWidget(body_, 1, 1);
    auto* tools = new QHBoxLayout;
    tools->addStretch();
    tools->addWidget(wizardButton_);
    tools->addWidget(helpButton_);
    grid->addLayout(tools, 2, 1);
    grid->setRowStretch(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ui::assignControlId(buttons->button(QDialogButtonBox::Ok), res::kIdOk, QStringLiteral("ok"));
    ui::assignControlId(buttons->button(QDialogButtonBox::Cancel), res::kIdCancel,
                        QStringLiteral("cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message, 1);
    layout->addWidget(buttons);
    resize(560, 420);

    connect(buttons, &QDialogButtonBox::accepted, this, &CEmailMessageDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEmailMessageDlg::reject);
    connect(wizardButton_, &QPushButton::clicked, this, &CEmailMessageDlg::runWizard);
    connect(helpButton_, &QPushButton::clicked, this, &CEmailMessageDlg::openHelp);
    showTemplates(opened_);
}

void CEmailMessageDlg::showTemplates(const mail::EmailTemplates& templates) {
    subject_->setText(QString::fromStdString(templates.subject));
    body_->setPlainText(forEditing(templates.body));
}

mail::EmailTemplates CEmailMessageDlg::typed() const {
    // Only the body needs its line ends converted, since the subject box holds a single line.
    return {subject_->text().toStdString(), forStoring(body_->toPlainText())};
}

void CEmailMessageDlg::accept() {
    // Stores before the base class closes the dialog. Cancel goes to reject(), so it never reaches
    // this call.
    mail::storeEmailTemplates(d_.settings, d_.store, typed());
    CMyDialog::accept();
}

void CEmailMessageDlg::runWizard() {
    // The sheet lives on the stack and keeps its pages after exec() returns, which is why
    // choices() can still read the check boxes below.
    CEmailWizardSheet wizard(this);
    if (wizard.exec() != QDialog::Accepted) {
        showTemplates(opened_);
        return;
    }
    const mail::EmailTemplates made = mail::composeWizardTemplate(wizard.choices());
    // The question comes after the wizard's OK, when the new template is already composed. Any
    // answer but OK leaves the boxes as they are, unlike a cancelled wizard, which puts opened_
    // back.
    if (d_.prompt.show(kReplaceQuestion, PromptIcon::Question, PromptButtons::OkCancel) ==
        PromptAnswer::Ok) {
        showTemplates(made);
    }
}

// help_ is a QPointer, so it turns null by itself when the closed sheet is deleted, and a later
// click can make a new one instead of reaching a dead object.
void CEmailMessageDlg::openHelp() {
    // Owned by this dialog, so that it takes input while the dialog is modal.
    ui::showSingle(help_, [this] { return new CEmailTagsHelpSheet(this); });
}

}  // namespace velkaro
