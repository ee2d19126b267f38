#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "mail/NotificationMail.h"

namespace velkaro {

class AppSettings;

// What an e-mail notice reads from the settings as it is sent.
struct NoticeSettings {
    mail::MailServerSettings server;
    std::string subject;  // EmailSubject
    std::string body;     // EmailBody
    std::uint32_t queryInterval = 0;
    std::uint32_t hostListInterval = 0;
};

// The settings as they are now (safe to call from any thread).
NoticeSettings noticeSettingsFrom(const AppSettings& settings);

}  // namespace velkaro
