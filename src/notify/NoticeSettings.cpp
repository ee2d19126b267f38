/*
 * Copies the live settings into plain structs that a notice can use without going back to
 * AppSettings. Each function reads the settings anew when called, so a change takes effect with
 * the next call and leaves structs already handed out as they were.
 */
#include "notify/NoticeSettings.h"

#include "base/AppSettings.h"

namespace velkaro {

NoticeSettings noticeSettingsFrom(const AppSettings& settings) {
    NoticeSettings notice;
    notice.server.smtpHost = settings.email.smtpHost.get();
    notice.server.smtpPort = static_cast<int>(settings.effectiveSmtpPort());
    notice.server.fromName = settings.email.fromName.get();
    notice.server.fromEmail = settings.email.fromEmail.get();
    notice.subject = settings.email.emailSubject.get();
    notice.body = settings.email.emailBody.get();
    notice.queryInterval = settings.statistics.queryInterval.load();
    notice.hostListInterval = settings.hosts.hostListInterval.load();
    return notice;
}

VisualNoticeSettings visualSettingsFrom(const AppSettings& settings) {
    VisualNoticeSettings visual;
    // Only the value 1 switches a kind of notice on; 0 and any other number leave it off.
    visual.balloon = settings.visual.balloon.load() == 1;
    visual.dialog = settings.visual.dialog.load() == 1;
    visual.effect = settings.visual.effect.load() == 1;
    visual.flash = settings.visual.flash.load() == 1;
    visual.duration = static_cast<int>(settings.effectiveDuration());
    return visual;
}

AudioPattern audioPatternFrom(const AppSettings& settings) {
    // The values bind by position to prefix, resource and ip, so this order must follow the
    // struct's.
    return {settings.effectiveAudioPrefix(), settings.effectiveAudioResource(),
            settings.effectiveAudioIp()};
}

}  // namespace velkaro
