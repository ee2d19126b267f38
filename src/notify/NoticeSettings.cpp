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

}  // namespace velkaro
