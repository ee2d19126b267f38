/*
 * Shows and stores the mail server, the sender and the login on one property page. The values live
 * in copy_, which is read from the settings at construction: initialisePage() fills the boxes from
 * it, validate() takes the boxes back into it, and apply() writes it out. Because apply() does not
 * look at the server and sender boxes itself, a successful validate() has to come first. The
 * security frame works on the same copy_, while the message templates bypass it altogether.
 */
#include "mail/gui/CEmailDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "base/AppSettings.h"
#include "mail/gui/CEmailMessageDlg.h"
#include "mail/gui/SecureDeliveryBox.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"
#include "ui/IntegerBox.h"

namespace velkaro {

namespace {

QLineEdit* editBox(int id, const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    ui::assignControlId(box, id, QString::fromLatin1(name));
    return box;
}

// A frame with labelled boxes, one a row.
QGroupBox* labelledRows(const QString& caption,
                        std::initializer_list<std::pair<const char*, QWidget*>> rows,
                        QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    // The boxes arrive as children of the page; adding them to this grid makes them children of
    // the frame.
    auto* grid = new QGridLayout(frame);
    int row = 0;
    for (const auto& [label, box] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), frame), row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return frame;
}

}  // namespace

// The host callback handed to the security frame reads host_ at the moment it is called, so the
// frame sees what is typed in the box now, not what copy_ holds.
CEmailDlg::CEmailDlg(Deps deps)
    : CMyPropertyPage(res::kEmailPage, QStringLiteral("Email")),
      d_(deps),
      copy_(mail::emailPageValuesOf(d_.settings)),
      host_(editBox(res::kSmtpHostBox, "smtpHost", this)),
      port_(editBox(res::kSmtpPortBox, "smtpPort", this)),
      fromName_(editBox(res::kFromNameBox, "fromName", this)),
      fromEmail_(editBox(res::kFromEmailBox, "fromEmail", this)),
      message_(new QPushButton(QStringLiteral("Message..."), this)),
      secure_(new SecureDeliveryBox(
          d_.prompt, [this] { return host_->text().trimmed().toStdString(); }, this)) {
    ui::assignControlId(message_, res::kEmailMessageButton, QStringLiteral("message"));
    ui::acceptDigitsOnly(port_);
    // Ten digits can still spell a number beyond the port range; the range is checked in
    // validate(). The box is drawn about six digits wide, and longer input scrolls.
    port_->setMaxLength(10);
    port_->setMaximumWidth(port_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        labelledRows(QStringLiteral("SMTP Server"), {{"Hostname", host_}, {"Port", port_}}, this));
    layout->addWidget(labelledRows(QStringLiteral("Outgoing"),
                                   {{"From Name", fromName_}, {"From Email", fromEmail_}}, this));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(message_);
    layout->addLayout(buttonRow);
    layout->addWidget(secure_);
    layout->addStretch();

    connect(message_, &QPushButton::clicked, this, &CEmailDlg::editMessage);
}

void CEmailDlg::initialisePage() {
    host_->setText(QString::fromStdString(copy_.smtpHost));
    port_->setText(QString::number(copy_.smtpPort));
    fromName_->setText(QString::fromStdString(copy_.fromName));
    fromEmail_->setText(QString::fromStdString(copy_.fromEmail));
    secure_->showValues(copy_);
}

bool CEmailDlg::validate() {
    // Without a usable port the page refuses before copy_ is touched.
    const auto port = ui::readInteger(port_, settingEntry(SettingId::SmtpPort).range, d_.prompt);
    if (!port) {
        return false;
    }
    copy_.smtpHost = host_->text().toStdString();
    copy_.smtpPort = *port;
    copy_.fromName = fromName_->text().toStdString();
    copy_.fromEmail = fromEmail_->text().toStdString();
    // The security frame has the last word: its refusal makes the whole page invalid, and it shows
    // the reason itself.
    return secure_->readValues(copy_);
}

void CEmailDlg::apply() {
    // Settings go first, then the password, which is not part of copy_ and is taken straight from
    // its box; copy_ only tells the frame which password store to use.
    mail::storeEmailPage(d_.settings, d_.store, copy_);
    secure_->storeTypedPassword(copy_);
}

void CEmailDlg::editMessage() {
    CEmailMessageDlg dialog(d_, this);
    dialog.exec();
}

}  // namespace velkaro
