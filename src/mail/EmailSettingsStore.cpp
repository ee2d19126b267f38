/*
 * Copies the mail settings out of AppSettings into plain structs and hands edited ones back to
 * AppSettings::save as a single list of writes.
 */
#include "mail/EmailSettingsStore.h"

#include "base/AppSettings.h"

namespace velkaro::mail {

EmailPageValues emailPageValuesOf(const AppSettings& settings) {
    const EmailSettings& e = settings.email;
    // The order must follow the fields of EmailPageValues. Neighbours share a type, so swapping
    // smtpCaFile and smtpPasswordFile here would still compile and fill each with the other's
    // value.
    return {e.smtpHost.get(),      e.smtpPort.load(), e.fromName.get(),   e.fromEmail.get(),
            e.smtpSecurity.load(), e.smtpUser.get(),  e.smtpCaFile.get(), e.smtpPasswordFile.get()};
}

EmailTemplates emailTemplatesOf(const AppSettings& settings) {
    return {settings.email.emailSubject.get(), settings.email.emailBody.get()};
}

bool storeEmailPage(AppSettings& settings, RegistryStore& store, const EmailPageValues& page) {
    // A field added to EmailPageValues needs a line here as well as in emailPageValuesOf, or its
    // edits are dropped without an error. The result of save is passed on as it is.
    return settings.save(store, SettingWrites()
                                    .text(SettingId::SmtpHost, page.smtpHost)
                                    .word(SettingId::SmtpPort, page.smtpPort)
                                    .text(SettingId::FromName, page.fromName)
                                    .text(SettingId::FromEmail, page.fromEmail)
                                    .word(SettingId::SmtpSecurity, page.smtpSecurity)
                                    .text(SettingId::SmtpUser, page.smtpUser)
                                    .text(SettingId::SmtpCaFile, page.smtpCaFile)
                                    .text(SettingId::SmtpPasswordFile, page.smtpPasswordFile));
}

bool storeEmailTemplates(AppSettings& settings, RegistryStore& store,
                         const EmailTemplates& templates) {
    return settings.save(store, SettingWrites()
                                    .text(SettingId::EmailSubject, templates.subject)
                                    .text(SettingId::EmailBody, templates.body));
}

}  // namespace velkaro::mail
