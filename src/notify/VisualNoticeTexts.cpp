/*
 * Turns a host snapshot and a fired rule into the strings of a visual notice in one pass, so that
 * balloon, bar and dialog show the same host and values. The balloon strings are cut to byte
 * limits, while the bar and dialog texts keep their full length.
 */
#include "notify/VisualNoticeTexts.h"

#include <fmt/format.h>

#include "monitor/MonitorState.h"
#include "notify/CulpritText.h"
#include "platform/text/Utf8Cut.h"

namespace velkaro {

VisualNoticeTexts visualNoticeTexts(const MonitorSnapshot& now, const RuleEntry& notice) {
    VisualNoticeTexts texts;
    texts.balloonTitle =
        cutUtf8(fmt::format("{} ({})", now.hostName, now.hostAddress), kBalloonTitleMax);
    texts.balloonText =
        cutUtf8(fmt::format("Resource: \t{}\nCurrent Value: \t{}\nTrigger Value: \t{}",
                            notice.firedName, notice.firedValue, notice.firedTrigger),
                kBalloonTextMax);
    texts.barText = fmt::format("{} ({}) - {}: {}", now.hostName, now.hostAddress, notice.firedName,
                                notice.firedValue);
    TriggeredDetails& d = texts.details;
    d.hostName = now.hostName;
    d.address = now.hostAddress;
    d.uptime = fmt::format("{} days, {} hours, {} minutes, {} seconds", now.uptime.days,
                           now.uptime.hours, now.uptime.minutes, now.uptime.seconds);
    d.bootTime = fmt::format("{} ({})", now.bootDate, now.bootTime);
    d.resource = notice.firedName;
    d.currentValue = std::to_string(notice.firedValue);
    d.triggerValue = std::to_string(notice.firedTrigger);
    // The text is settled here: processes read after this point do not reach the dialog, so a
    // pending list gets a fixed note instead.
    d.processes = notice.culprits.origin == Culprits::Origin::Pending
                      ? std::string(kProcessesNotRead)
                      : culpritLines(notice.culprits);
    return texts;
}

}  // namespace velkaro
