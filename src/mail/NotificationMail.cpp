/*
 * Builds a notification from the mail settings and delivers it over a connection that lives only
 * for that call. Addresses are checked before connecting, and the outcome comes back as a flag
 * with the failure of the step that went wrong.
 */
#include "mail/NotificationMail.h"

namespace velkaro::mail {

// The result holds its own strings, so later changes to the settings do not reach a send already
// prepared.
MailServerSettings mailServerSettingsFrom(const AppSettings& settings) {
    return MailServerSettings{settings.email.smtpHost.get(),
                              static_cast<int>(settings.effectiveSmtpPort()),
                              settings.email.fromName.get(), settings.email.fromEmail.get()};
}

CMailMessage composeNotificationMail(const MailServerSettings& settings, const std::string& to,
                                     const std::string& subject, const std::string& body) {
    CMailMessage message;
    message.EnableMime();
    message.AddTo(CMailAddress{"", to});
    message.sender = CMailAddress{settings.fromName, settings.fromEmail};
    message.subject = subject;
    message.SetBodyText(body);
    return message;
}

MailResult sendNotificationMail(const MailServerSettings& settings, const std::string& to,
                                const std::string& subject, const std::string& body,
                                const SmtpTimeouts& timeouts, std::stop_token stop) {
    const CMailMessage message = composeNotificationMail(settings, to, subject, body);
    MailResult result;
    result.failure = CSMTPConnection::unsendableAddress(message);
    // An empty step means that no address was refused.
    if (!result.failure.step.empty()) {
        return result;  // refused before any server is bothered
    }
    CSMTPConnection connection(timeouts, std::move(stop));
    if (connection.Connect(settings.smtpHost, settings.smtpPort)) {
        result.ok = connection.Send(message);
        // The message is delivered once the server accepted it; a failed QUIT does not
        // undo that.
        connection.Disconnect();
    }
    // Read after Disconnect, so it can hold a failed QUIT even though the message was accepted;
    // clearing it keeps the step empty whenever `ok` is true.
    result.failure = connection.lastFailure();
    if (result.ok) {
        result.failure = {};
    }
    return result;
}

}  // namespace velkaro::mail
