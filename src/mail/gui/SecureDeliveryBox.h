#pragma once

#include <QGroupBox>
#include <functional>
#include <optional>
#include <string>

#include "mail/EmailSettingsStore.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velkaro {

class Prompt;

// The Email page's "Security and Login" frame: how the connection is protected, the user,
// the password and where it is kept, the CA file. The password box starts empty; what is
// typed there is stored when the page is confirmed, and "Forget" removes the stored one at
// once. Both go to the store the settings name (the password file, else the keyring) for
// the server in the page's host box, which `host` reads.
class SecureDeliveryBox final : public QGroupBox {
    Q_OBJECT
public:
    SecureDeliveryBox(Prompt& prompt, std::function<std::string()> host, QWidget* parent);

    void showValues(const mail::EmailPageValues& values);
    // Takes the boxes into `values`; false, with the reason shown, when they cannot work
    // together (a login without encryption).
    bool readValues(mail::EmailPageValues& values);
    // Stores the typed password, if any, for `values`; a failure is shown.
    void storeTypedPassword(const mail::EmailPageValues& values);

    [[nodiscard]] QComboBox* securityList() const { return security_; }
    [[nodiscard]] QLineEdit* passwordBox() const { return password_; }
    [[nodiscard]] QLabel* passwordState() const { return state_; }

private:
    [[nodiscard]] mail::EmailPageValues typedValues() const;
    void showPasswordState();
    void forgetPassword();

    Prompt& prompt_;
    std::function<std::string()> host_;
    QComboBox* security_;
    QLineEdit* user_;
    QLineEdit* password_;
    QPushButton* forget_;
    QLabel* state_;
    QLineEdit* caFile_;
    QLineEdit* passwordFile_;
};

}  // namespace velkaro
