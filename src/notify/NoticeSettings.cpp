#include "notify/NoticeSettings.h"

#include "base/AppSettings.h"
#include "mail/NotificationMail.h"

namespace velkaro {

NoticeSettings noticeSettingsFrom(const AppSettings& settings) {
    NoticeSettings notice;
    notice.server = mail::mailServerSettingsFrom(settings);
    notice.subject = settings.email.emailSubject.get();
    notice.body = settings.email.emailBody.get();
    notice.queryInterval = settings.statistics.queryInterval.load();
    notice.hostListInterval = settings.hosts.hostListInterval.load();
    return notice;
}

VisualNoticeSettings visualSettingsFrom(const AppSettings& settings) {
    VisualNoticeSettings visual;
    visual.balloon = settings.visual.balloon.load() == 1;
    visual.dialog = settings.visual.dialog.load() == 1;
    visual.effect = settings.visual.effect.load() == 1;
    visual.flash = settings.visual.flash.load() == 1;
    visual.duration = static_cast<int>(settings.effectiveDuration());
    return visual;
}

AudioPattern audioPatternFrom(const AppSettings& settings) {
    return {settings.effectiveAudioPrefix(), settings.effectiveAudioResource(),
            settings.effectiveAudioIp()};
}

}  // namespace velkaro
