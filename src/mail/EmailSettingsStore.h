#pragma once

#include <cstdint>
#include <string>

namespace velkaro {

class AppSettings;
class RegistryStore;

namespace mail {

// The Email page's working copy: the server, its port and the sender, and how delivery
// is secured (never the password, which has a store of its own).
struct EmailPageValues {
    std::string smtpHost;
    std::uint32_t smtpPort = 25;
    std::string fromName;
    std::string fromEmail;
    std::uint32_t smtpSecurity = 0;
    std::string smtpUser{};
    std::string smtpCaFile{};
    std::string smtpPasswordFile{};
};

// The subject and body templates of a notice's e-mail, with their tags unreplaced.
struct EmailTemplates {
    std::string subject;
    std::string body;
};

// The values as the settings hold them now (the port as stored, so that the page refuses
// a stored number outside its range instead of hiding it).
EmailPageValues emailPageValuesOf(const AppSettings& settings);
EmailTemplates emailTemplatesOf(const AppSettings& settings);

// The Email page confirmed: SmtpHost, SmtpPort, FromName and FromEmail take effect and are
// stored in that order, then SmtpSecurity, SmtpUser, SmtpCaFile and SmtpPasswordFile, in
// one commit. The caller has checked the ranges.
bool storeEmailPage(AppSettings& settings, RegistryStore& store, const EmailPageValues& page);

// The message dialog confirmed: EmailSubject, then EmailBody, in one commit.
bool storeEmailTemplates(AppSettings& settings, RegistryStore& store,
                         const EmailTemplates& templates);

}  // namespace mail
}  // namespace velkaro
