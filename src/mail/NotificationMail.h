#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "base/AppSettings.h"
#include "mail/CMailMessage.h"
#include "mail/CSMTPConnection.h"
#include "platform/secret/SecretStore.h"

namespace velkaro::mail {

// The e-mail settings a notification is sent with (SmtpHost, SmtpPort, FromName,
// FromEmail, and for secure delivery SmtpSecurity, SmtpUser, SmtpCaFile and
// SmtpPasswordFile of the settings store). The password is not among them: it is looked
// up when a message is sent.
struct MailServerSettings {
    std::string smtpHost;
    int smtpPort = 25;
    std::string fromName;
    std::string fromEmail;
    std::uint32_t smtpSecurity = 0;  // SmtpSecurity
    std::string smtpUser{};
    std::string smtpCaFile{};
    std::string smtpPasswordFile{};
};

// The values as the settings hold them now (the port as its effective value).
MailServerSettings mailServerSettingsFrom(const AppSettings& settings);

struct MailResult {
    bool ok = false;
    SmtpFailure failure;  // empty step when ok
};

// The message a notification sends: MIME, one recipient without display name, the
// sender from the settings, the given subject and body (tags already replaced).
CMailMessage composeNotificationMail(const MailServerSettings& settings, const std::string& to,
                                     const std::string& subject, const std::string& body);

// Where the password of these settings' login is kept: their password file when they name
// one, otherwise the session's secret service.
std::unique_ptr<secret::SecretStore> passwordStoreFor(const MailServerSettings& settings);

// How the connection is opened: security, CA file and login, the password looked up in its
// store. Nothing, with `failure` set, when the settings cannot be used: a security number
// outside 0 to 2, a login without encryption, or no password stored.
std::optional<SmtpSession> smtpSessionFor(const MailServerSettings& settings, SmtpFailure& failure);

// Composes and delivers one notification on a connection of its own: connect, send,
// disconnect. The result names the first step that failed and the server's reply (the
// reply "stopped" when `stop` was asked to stop meanwhile, which ends every wait at once).
// Safe to call from several threads at once.
MailResult sendNotificationMail(const MailServerSettings& settings, const std::string& to,
                                const std::string& subject, const std::string& body,
                                const SmtpTimeouts& timeouts = {}, std::stop_token stop = {});

}  // namespace velkaro::mail
