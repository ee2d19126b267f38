#pragma once

#include <stop_token>
#include <string>

#include "base/AppSettings.h"
#include "mail/CMailMessage.h"
#include "mail/CSMTPConnection.h"

namespace velkaro::mail {

// The e-mail settings a notification is sent with (SmtpHost, SmtpPort, FromName,
// FromEmail of the settings store).
struct MailServerSettings {
    std::string smtpHost;
    int smtpPort = 25;
    std::string fromName;
    std::string fromEmail;
};

// The four values as the settings hold them now (the port as its effective value).
MailServerSettings mailServerSettingsFrom(const AppSettings& settings);

struct MailResult {
    bool ok = false;
    SmtpFailure failure;  // empty step when ok
};

// The message a notification sends: MIME, one recipient without display name, the
// sender from the settings, the given subject and body (tags already replaced).
CMailMessage composeNotificationMail(const MailServerSettings& settings, const std::string& to,
                                     const std::string& subject, const std::string& body);

// Composes and delivers one notification on a connection of its own: connect, send,
// disconnect. The result names the first step that failed and the server's reply (the
// reply "stopped" when `stop` was asked to stop meanwhile, which ends every wait at once).
// Safe to call from several threads at once.
MailResult sendNotificationMail(const MailServerSettings& settings, const std::string& to,
                                const std::string& subject, const std::string& body,
                                const SmtpTimeouts& timeouts = {}, std::stop_token stop = {});

}  // namespace velkaro::mail
