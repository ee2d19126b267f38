#include "mail/EmailSettingsStore.h"

#include "base/AppSettings.h"

namespace velkaro::mail {

EmailPageValues emailPageValuesOf(const AppSettings& settings) {
    return {settings.email.smtpHost.get(), settings.email.smtpPort.load(),
            settings.email.fromName.get(), settings.email.fromEmail.get()};
}

EmailTemplates emailTemplatesOf(const AppSettings& settings) {
    return {settings.email.emailSubject.get(), settings.email.emailBody.get()};
}

bool storeEmailPage(AppSettings& settings, RegistryStore& store, const EmailPageValues& page) {
    return settings.save(store, SettingWrites()
                                    .text(SettingId::SmtpHost, page.smtpHost)
                                    .word(SettingId::SmtpPort, page.smtpPort)
                                    .text(SettingId::FromName, page.fromName)
                                    .text(SettingId::FromEmail, page.fromEmail));
}

bool storeEmailTemplates(AppSettings& settings, RegistryStore& store,
                         const EmailTemplates& templates) {
    return settings.save(store, SettingWrites()
                                    .text(SettingId::EmailSubject, templates.subject)
                                    .text(SettingId::EmailBody, templates.body));
}

}  // namespace velkaro::mail
