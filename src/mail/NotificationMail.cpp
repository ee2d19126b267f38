#include "mail/NotificationMail.h"

#include <fmt/format.h>

namespace velkaro::mail {

MailServerSettings mailServerSettingsFrom(const AppSettings& settings) {
    const EmailSettings& e = settings.email;
    return MailServerSettings{e.smtpHost.get(),      static_cast<int>(settings.effectiveSmtpPort()),
                              e.fromName.get(),      e.fromEmail.get(),
                              e.smtpSecurity.load(), e.smtpUser.get(),
                              e.smtpCaFile.get(),    e.smtpPasswordFile.get()};
}

std::unique_ptr<secret::SecretStore> passwordStoreFor(const MailServerSettings& settings) {
    return secret::smtpPasswordStore(settings.smtpPasswordFile, settings.smtpHost,
                                     settings.smtpUser);
}

std::optional<SmtpSession> smtpSessionFor(const MailServerSettings& settings,
                                          SmtpFailure& failure) {
    if (settings.smtpSecurity > static_cast<std::uint32_t>(SmtpSecurity::Tls)) {
        // Never taken as plain: a number nobody meant must not lower the protection.
        failure = {"connect", fmt::format("SmtpSecurity {} is not 0 (plain), 1 (STARTTLS) or 2 "
                                          "(TLS)",
                                          settings.smtpSecurity)};
        return std::nullopt;
    }
    SmtpSession session{static_cast<SmtpSecurity>(settings.smtpSecurity),
                        settings.smtpCaFile,
                        settings.smtpUser,
                        {}};
    if (session.user.empty() || session.security == SmtpSecurity::Plain) {
        return session;  // a login without encryption is refused by Connect, unasked
    }
    const auto store = passwordStoreFor(settings);
    secret::SecretLookup found = store->lookup();
    switch (found.status) {
        case secret::SecretLookup::Status::Found:
            session.password = std::move(found.secret);
            return session;
        case secret::SecretLookup::Status::Missing:
            failure = {"AUTH", fmt::format("no password stored in {} for {}", store->where(),
                                           settings.smtpUser)};
            return std::nullopt;
        case secret::SecretLookup::Status::Failed:
            break;
    }
    failure = {"AUTH", "no password stored: " + found.error};
    return std::nullopt;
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
    if (!result.failure.step.empty()) {
        return result;  // refused before any server is bothered
    }
    const std::optional<SmtpSession> session = smtpSessionFor(settings, result.failure);
    if (!session) {
        return result;
    }
    CSMTPConnection connection(timeouts, std::move(stop));
    if (connection.Connect(settings.smtpHost, settings.smtpPort, *session)) {
        result.ok = connection.Send(message);
        // The message is delivered once the server accepted it; a failed QUIT does not
        // undo that.
        connection.Disconnect();
    }
    result.failure = connection.lastFailure();
    if (result.ok) {
        result.failure = {};
    }
    return result;
}

}  // namespace velkaro::mail
