/*
 * Lays out the common reply dialog and gives derived classes the calls to fill it. It opens with
 * the connecting text; a derived class then passes its request's status to showFailure and, if
 * that returns false, calls showStatus or showLink and then showText. The status label and the
 * link share one place, and each of the two calls hides the one it does not use. done closes the
 * worker before the dialog ends.
 */
#include "web/gui/CServiceReplyDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Prompt.h"
#include "resources/ResourceIds.h"
#include "ui/CHyperLink.h"
#include "ui/ControlId.h"
#include "web/MakerFiles.h"
#include "web/gui/WebDialogTexts.h"

namespace velkaro {

CServiceReplyDlg::CServiceReplyDlg(int dialogId, const QString& caption, const QString& boxTitle,
                                   int boxId, QWidget* owner)
    : ui::CMyDialog(dialogId, owner) {
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);

    auto* statusGroup = new QGroupBox(QStringLiteral("Status"), this);
    auto* statusLayout = new QVBoxLayout(statusGroup);
    status_ = new QLabel(QString::fromLatin1(webtext::kConnecting), statusGroup);
    ui::assignControlId(status_, res::kWebStatus, QStringLiteral("status"));
    // Starts with blanks as placeholders and stays hidden until showLink gives it a real text and
    // target.
    link_ = new ui::CHyperLink(QStringLiteral(" "), QStringLiteral(" "), statusGroup);
    ui::assignControlId(link_, res::kWebLink, QStringLiteral("link"));
    link_->hide();
    statusLayout->addWidget(status_);
    statusLayout->addWidget(link_);
    outer->addWidget(statusGroup);

    auto* boxGroup = new QGroupBox(boxTitle, this);
    auto* boxLayout = new QVBoxLayout(boxGroup);
    box_ = new QPlainTextEdit(boxGroup);
    ui::assignControlId(box_, boxId, QStringLiteral("text"));
    box_->setReadOnly(true);
    // Greyed until showText brings a text, so after a failure the box stays disabled.
    box_->setEnabled(false);
    box_->setMinimumSize(360, 140);
    boxLayout->addWidget(box_);
    outer->addWidget(boxGroup);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    ui::assignControlId(buttons->button(QDialogButtonBox::Ok), res::kWebOk, QStringLiteral("ok"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    outer->addWidget(buttons);

    const QColor blue(0, 0, 255);
    // A static call, so it is made on the class and not on link_.
    ui::CHyperLink::setColours(blue, blue, blue, blue);
}

void CServiceReplyDlg::showStatus(const QString& text) {
    link_->hide();
    status_->setText(text);
    status_->show();
}

void CServiceReplyDlg::showLink(const QString& text, const QString& target) {
    // The target comes from the server's file, so it is tested before it can become something to
    // click.
    if (!isWebAddress(target.toStdString())) {
        showStatus(text);
        return;
    }
    // A link without a text shows its address, as an empty label would leave nothing to click.
    link_->setText(text.isEmpty() ? target : text);
    link_->setLink(target);
    status_->hide();
    link_->show();
}

void CServiceReplyDlg::showText(const QString& text) {
    box_->setEnabled(true);
    QString shown = text;
    // replace changes the string in place, hence the copy of the const parameter. Server text
    // "a\r\nb" becomes "a\nb"; a lone "\r" is left as it is.
    box_->setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Returns true for a stopped request too, although nothing is shown for it, so callers must leave
// on true and not touch the outcome's file.
bool CServiceReplyDlg::showFailure(ServiceStatus status, Prompt& prompt, bool quiet) {
    switch (status) {
        case ServiceStatus::Done:
            return false;
        case ServiceStatus::NotConnected:
            if (!quiet) {
                prompt.show(webtext::kMustBeConnected, PromptIcon::Information);
                reject();
            }
            break;
        case ServiceStatus::Unreachable:
        case ServiceStatus::TransferFailed:
            if (!quiet) {
                showStatus(QString::fromLatin1(webtext::kNotResolved));
            }
            break;
        case ServiceStatus::Stopped:
            break;
    }
    return true;
}

void CServiceReplyDlg::done(int result) {
    // The worker has no way to open again: once closed it drops every later result, so each
    // showing of the dialog needs a new object.
    worker_.close();
    ui::CMyDialog::done(result);
}

}  // namespace velkaro
