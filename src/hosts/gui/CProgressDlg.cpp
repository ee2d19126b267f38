/*
 * Shows the current step of a look-up and offers Cancel. The owner runs it with exec() and, from
 * tasks handled in that event loop, changes the text with setStatus() and closes it with end(),
 * whose value exec() returns.
 */
#include "hosts/gui/CProgressDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/ResourceIds.h"
#include "ui/ControlId.h"

namespace velkaro {

CProgressDlg::CProgressDlg(QWidget* owner)
    : CMyDialog(res::kProgressDialog, owner), status_(new QLabel(QStringLiteral("Status..."))) {
    setWindowTitle(QStringLiteral("Progress"));
    ui::assignControlId(status_, res::kProgressStatus, QStringLiteral("status"));
    status_->setMinimumWidth(260);
    auto* group = new QGroupBox(QStringLiteral("Status"), this);
    (new QVBoxLayout(group))->addWidget(status_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    ui::assignControlId(buttons->button(QDialogButtonBox::Cancel), res::kIdCancel,
                        QStringLiteral("cancel"));
    // Qt's rejected result is 0, the same number as Cancelled, so a cancel needs no translation
    // for the caller.
    connect(buttons, &QDialogButtonBox::rejected, this, &CProgressDlg::reject);
    auto* layout = new QVBoxLayout(this);
    // The window follows the size its content asks for, and the minimum width above keeps short
    // texts from making it narrow.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

void CProgressDlg::setStatus(const QString& text) {
    status_->setText(text);
}

QString CProgressDlg::status() const {
    return status_->text();
}

}  // namespace velkaro
