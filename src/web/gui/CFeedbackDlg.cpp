/*
 * Builds a feedback form, checks for a connection when it is initialised and posts the form when
 * Submit is clicked. Both the check and the post run on worker threads and come back to the GUI
 * thread, where the dialog closes, or shows an error and lets the user try again. The controls are
 * read and changed on the GUI thread only; a job works on its own copies. done shuts the worker
 * first, so no result reaches a dialog that has closed.
 */
#include "web/gui/CFeedbackDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Prompt.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"
#include "web/gui/WebDialogTexts.h"

namespace velkaro {
namespace {

// Preselects the first item, so with the non-empty lists used here currentText always yields one
// of the offered texts and submit needs no check for a missing choice. The parent owns the box.
QComboBox* choices(QWidget* parent, int id, const QString& name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    ui::assignControlId(box, id, name);
    box->addItems(items);
    box->setCurrentIndex(0);
    return box;
}

}  // namespace

CFeedbackDlg::CFeedbackDlg(QWidget* owner, MakerServices services, SystemFacts facts,
                           Prompt& prompt)
    : ui::CMyDialog(res::kFeedbackDialog, owner),
      services_(std::move(services)),
      facts_(std::move(facts)),
      prompt_(prompt) {
    setWindowTitle(QStringLiteral("Feedback"));
    auto* outer = new QVBoxLayout(this);
    auto* statusGroup = new QGroupBox(QStringLiteral("Status"), this);
    auto* statusLayout = new QVBoxLayout(statusGroup);
    status_ = new QLabel(QString::fromLatin1(webtext::kFillOutForm), statusGroup);
    ui::assignControlId(status_, res::kWebStatus, QStringLiteral("status"));
    statusLayout->addWidget(status_);
    outer->addWidget(statusGroup);

    auto* form = new QGroupBox(QStringLiteral("Form"), this);
    buildForm(form);
    outer->addWidget(form);

    auto* buttons = new QDialogButtonBox(this);
    // A button with ActionRole triggers neither accepted nor rejected of the button box, so
    // clicking it does not close the dialog by itself; submit decides when that happens.
    submit_ = buttons->addButton(QStringLiteral("Submit"), QDialogButtonBox::ActionRole);
    ui::assignControlId(submit_, res::kFeedbackSubmit, QStringLiteral("submit"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    ui::assignControlId(cancel, res::kWebCancel, QStringLiteral("cancel"));
    connect(submit_, &QPushButton::clicked, this, &CFeedbackDlg::submit);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

void CFeedbackDlg::buildForm(QWidget* group) {
    auto* layout = new QFormLayout(group);
    // The item texts are more than labels: submit hands the selected text itself to
    // buildFeedbackBody, so rewording an item here also changes what that function receives.
    about_ = choices(
        group, res::kFeedbackAbout, QStringLiteral("about"),
        {QStringLiteral("The program in general"), QStringLiteral("An interface design issue"),
         QStringLiteral("A feature suggestion"), QStringLiteral("A bug")});
    problem_ = choices(group, res::kFeedbackProblem, QStringLiteral("problem"),
                       {QStringLiteral("Not a problem"), QStringLiteral("Noticeable"),
                        QStringLiteral("Annoying"), QStringLiteral("Intolerable")});
    used_ = choices(group, res::kFeedbackUsed, QStringLiteral("used"),
                    {QStringLiteral("At home"), QStringLiteral("At work"),
                     QStringLiteral("Both at home and work")});
    email_ = new QLineEdit(group);
    ui::assignControlId(email_, res::kFeedbackEmail, QStringLiteral("email"));
    comment_ = new QPlainTextEdit(group);
    ui::assignControlId(comment_, res::kFeedbackComment, QStringLiteral("comment"));
    comment_->setMinimumSize(360, 120);
    layout->addRow(QStringLiteral("This comment is about"), about_);
    layout->addRow(QStringLiteral("How bad is the problem?"), problem_);
    layout->addRow(QStringLiteral("This software is being used"), used_);
    layout->addRow(QStringLiteral("Your email address"), email_);
    layout->addRow(QStringLiteral("Comment"), comment_);
}

void CFeedbackDlg::initialiseDialog() {
    const MakerServices services = services_;
    // The form can already be filled in while this check runs. Only a negative answer has an
    // effect: the user gets the message and the dialog closes.
    worker_.start<bool>([services](std::stop_token stop) { return services.connected(stop); },
                        [this](bool connected) {
                            if (!connected) {
                                prompt_.show(webtext::kMustBeConnected, PromptIcon::Information);
                                reject();
                            }
                        });
}

void CFeedbackDlg::submit() {
    FeedbackChoices choices{about_->currentText().toStdString(),
                            problem_->currentText().toStdString(),
                            used_->currentText().toStdString(), email_->text().toStdString(),
                            comment_->toPlainText().toStdString()};
    // Disabled before the post starts, so a second click on Submit cannot send the form twice.
    // onPosted enables it again after a failure.
    setFormEnabled(false);
    // Only a comment of no characters counts as empty; a single space is sent.
    if (choices.comment.empty()) {
        accept();
        return;
    }
    status_->setText(QString::fromLatin1(webtext::kConnecting));
    const MakerServices services = services_;
    // Built here on the GUI thread, so the job carries a finished string and needs neither the
    // widgets nor facts_.
    const std::string body = buildFeedbackBody(facts_, choices);
    worker_.start<ServiceStatus>(
        [services, body](std::stop_token stop) {
            return services.sendFeedback(body, std::move(stop));
        },
        [this](ServiceStatus status) { onPosted(status); });
}

// Success closes the dialog. The failures leave it open with the reason in the status line and the
// form enabled again, with everything typed still in place for another attempt.
void CFeedbackDlg::onPosted(ServiceStatus status) {
    switch (status) {
        case ServiceStatus::Done:
            accept();
            return;
        case ServiceStatus::NotConnected:
        case ServiceStatus::Unreachable:
            status_->setText(QString::fromLatin1(webtext::kNotResolved));
            break;
        case ServiceStatus::TransferFailed:
            status_->setText(QString::fromLatin1(webtext::kTransferFailed));
            break;
        // A stopped request returns without touching the form, unlike the failures above, which
        // break out to enable it.
        case ServiceStatus::Stopped:
            return;
    }
    setFormEnabled(true);
}

// Cancel is left out of the list, so the user can still close the dialog while a post is running.
void CFeedbackDlg::setFormEnabled(bool on) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{submit_, about_, problem_, used_, email_, comment_}) {
        control->setEnabled(on);
    }
}

// The worker is closed before the base class ends the dialog, so a result already queued for the
// GUI thread is dropped when its turn comes.
void CFeedbackDlg::done(int result) {
    worker_.close();
    ui::CMyDialog::done(result);
}

}  // namespace velkaro
