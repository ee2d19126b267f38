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

}  // namespace velkaro
