#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "mail/NotificationMail.h"
#include "notify/AudioClips.h"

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

// What a visual notice shows, from the Visual page.
struct VisualNoticeSettings {
    bool balloon = true;
    bool dialog = false;
    bool effect = false;
    bool flash = true;
    int duration = 60;  // seconds of flashing and pulses of the bar, 1 to 900
};

// The settings as they are now (safe to call from any thread).
NoticeSettings noticeSettingsFrom(const AppSettings& settings);
VisualNoticeSettings visualSettingsFrom(const AppSettings& settings);
AudioPattern audioPatternFrom(const AppSettings& settings);

}  // namespace velkaro
