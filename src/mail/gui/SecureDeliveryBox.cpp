/*
 * Lets the user choose the connection's protection and manage the login, keeping the password
 * apart from the other values. showValues() fills the boxes, readValues() checks them and hands
 * them back, and storeTypedPassword() then writes a newly typed password to its store. The state
 * label and the Forget button work from what is typed at that moment, through typedValues(), not
 * from the saved settings. A stored password is never put into the password box; the label only
 * says whether there is one.
 */
#include "mail/gui/SecureDeliveryBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <memory>

#include "base/Prompt.h"
#include "platform/secret/SecretStore.h"
#include "resources/ResourceIds.h"
#include "ui/ControlId.h"

namespace velkaro {

namespace {

constexpr const char* kPlainLogin =
    "A login is never sent over an unencrypted connection: choose STARTTLS or TLS, or leave "
    "the user empty.";
constexpr const char* kNoSecurity = "Please choose how the connection is protected.";

QLineEdit* editBox(int id, const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    ui::assignControlId(box, id, QString::fromLatin1(name));
    return box;
}

// The password file, host and user together pick the store, so a change to one of them may lead to
// a different password.
std::unique_ptr<secret::SecretStore> storeFor(const mail::EmailPageValues& v) {
    return secret::smtpPasswordStore(v.smtpPasswordFile, v.smtpHost, v.smtpUser);
}

}  // namespace

// Only builds the controls; the boxes stay empty and the state label blank until showValues() is
// called. The host callback is kept and not called here.
SecureDeliveryBox::SecureDeliveryBox(Prompt& prompt, std::function<std::string()> host,
                                     QWidget* parent)
    : QGroupBox(QStringLiteral("Security and Login"), parent),
      prompt_(prompt),
      host_(std::move(host)),
      security_(new QComboBox(this)),
      user_(editBox(res::kSmtpUserBox, "smtpUser", this)),
      password_(editBox(res::kSmtpPasswordBox, "smtpPassword", this)),
      forget_(new QPushButton(QStringLiteral("Forget"), this)),
      state_(new QLabel(this)),
      caFile_(editBox(res::kSmtpCaFileBox, "smtpCaFile", this)),
      passwordFile_(editBox(res::kSmtpPasswordFileBox, "smtpPasswordFile", this)) {
    ui::assignControlId(security_, res::kSmtpSecurityList, QStringLiteral("smtpSecurity"));
    ui::assignControlId(forget_, res::kSmtpForgetPassword, QStringLiteral("forgetPassword"));
    ui::assignControlId(state_, res::kSmtpPasswordState, QStringLiteral("passwordState"));
    security_->addItems(
        {QStringLiteral("None (plain SMTP)"), QStringLiteral("STARTTLS"), QStringLiteral("TLS")});
    password_->setEchoMode(QLineEdit::Password);

    auto* grid = new QGridLayout(this);
    int row = 0;
    // A row without an extra widget lets its box span both columns; with one, the box takes column
    // 1 and the extra column 2, as Forget does beside the password.
    const auto addRow = [&](const char* label, QWidget* box, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(box, row, 1, 1, extra == nullptr ? 2 : 1);
        if (extra != nullptr) {
            grid->addWidget(extra, row, 2);
        }
        ++row;
    };
    addRow("Security", security_);
    addRow("User", user_);
    addRow("Password", password_, forget_);
    // The label sits under the password box with no caption, so it advances the row count itself.
    grid->addWidget(state_, row++, 1, 1, 2);
    addRow("Password File", passwordFile_);
    addRow("CA File", caFile_);
    grid->setColumnStretch(1, 1);

    connect(forget_, &QPushButton::clicked, this, &SecureDeliveryBox::forgetPassword);
    // editingFinished comes on Return or when the box loses the focus, not on each key, so the
    // store is not queried for every letter typed. Setting the text from code does not send it
    // either, which is why showValues() refreshes the label itself.
    connect(user_, &QLineEdit::editingFinished, this, &SecureDeliveryBox::showPasswordState);
    connect(passwordFile_, &QLineEdit::editingFinished, this,
            &SecureDeliveryBox::showPasswordState);
}

void SecureDeliveryBox::showValues(const mail::EmailPageValues& values) {
    // A stored number outside the list shows no choice, never "None".
    security_->setCurrentIndex(values.smtpSecurity < 3 ? static_cast<int>(values.smtpSecurity)
                                                       : -1);
    user_->setText(QString::fromStdString(values.smtpUser));
    caFile_->setText(QString::fromStdString(values.smtpCaFile));
    passwordFile_->setText(QString::fromStdString(values.smtpPasswordFile));
    // Drops a password typed earlier but not stored, so that it cannot be saved with the values
    // now shown.
    password_->clear();
    showPasswordState();
}

mail::EmailPageValues SecureDeliveryBox::typedValues() const {
    mail::EmailPageValues v;
    v.smtpHost = host_();
    // With no choice the index is -1, which becomes 0, the same number as "None". A caller to whom
    // the difference matters must look at the index first, as readValues() does.
    v.smtpSecurity = static_cast<std::uint32_t>(std::max(0, security_->currentIndex()));
    v.smtpUser = user_->text().trimmed().toStdString();
    v.smtpCaFile = caFile_->text().trimmed().toStdString();
    v.smtpPasswordFile = passwordFile_->text().trimmed().toStdString();
    return v;
}

bool SecureDeliveryBox::readValues(mail::EmailPageValues& values) {
    // This has to come before typedValues(), which would turn a missing choice into "None" and let
    // an unknown stored number pass as plain SMTP.
    if (security_->currentIndex() < 0) {
        prompt_.show(kNoSecurity, PromptIcon::Warning);
        security_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const mail::EmailPageValues typed = typedValues();
    // Index 0 is the unencrypted entry of the list. A user name alone is enough to be refused;
    // whether a password exists is not asked.
    if (!typed.smtpUser.empty() && typed.smtpSecurity == 0) {
        prompt_.show(kPlainLogin, PromptIcon::Warning);
        security_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Only the frame's own four fields are copied, and only after both checks, so a refusal leaves
    // `values` unchanged. The host in `typed` is not copied, as the page sets that field itself.
    values.smtpSecurity = typed.smtpSecurity;
    values.smtpUser = typed.smtpUser;
    values.smtpCaFile = typed.smtpCaFile;
    values.smtpPasswordFile = typed.smtpPasswordFile;
    return true;
}

void SecureDeliveryBox::storeTypedPassword(const mail::EmailPageValues& values) {
    // Taken as typed, without trimming, since spaces may belong to a password. An empty box means
    // "keep what is stored", not "remove it".
    const std::string typed = password_->text().toStdString();
    if (typed.empty()) {
        return;
    }
    std::string error;
    // On failure the typed text stays in the box, so it can be tried again; it is cleared only
    // once stored.
    if (!storeFor(values)->store(typed, error)) {
        prompt_.show("The password could not be stored: " + error, PromptIcon::Error);
        return;
    }
    password_->clear();
}

void SecureDeliveryBox::showPasswordState() {
    const mail::EmailPageValues v = typedValues();
    // A password file can be cleared even without a user, so either one enables the button.
    forget_->setEnabled(!v.smtpUser.empty() || !v.smtpPasswordFile.empty());
    // Without a user there is no login to look up, so the store is not opened.
    if (v.smtpUser.empty()) {
        state_->setText(QStringLiteral("No login: mail is sent without a password."));
        return;
    }
    const auto store = storeFor(v);
    const secret::SecretLookup found = store->lookup();
    switch (found.status) {
        case secret::SecretLookup::Status::Found:
            state_->setText(
                QString::fromStdString("A password is stored in " + store->where() + "."));
            return;
        case secret::SecretLookup::Status::Missing:
            state_->setText(
                QString::fromStdString("No password is stored in " + store->where() + "."));
            return;
        case secret::SecretLookup::Status::Failed:
            // Leaves the switch to show the store's own error text, so a failed lookup is not
            // reported as a missing password.
            break;
    }
    state_->setText(QString::fromStdString(found.error));
}

void SecureDeliveryBox::forgetPassword() {
    const mail::EmailPageValues v = typedValues();
    // The same store object names the place in the question and does the clearing, so what is
    // removed is what the user agreed to.
    const auto store = storeFor(v);
    if (prompt_.show("Remove the password stored in " + store->where() + "?", PromptIcon::Question,
                     PromptButtons::OkCancel) != PromptAnswer::Ok) {
        return;
    }
    std::string error;
    if (!store->clear(error)) {
        prompt_.show("The password could not be removed: " + error, PromptIcon::Error);
    }
    password_->clear();
    // Looks the password up again after a failure as well, so the label shows what the store
    // reports and not what was attempted.
    showPasswordState();
}

}  // namespace velkaro
