/*
 * Both reporting calls run on the thread that met the problem: reportLoss writes the log entry,
 * then hands its formatted text to reportProblem, which reads the settings afresh each time to
 * choose between balloon and box.
 */
#include "monitor/ProblemReporter.h"

#include "base/AppSettings.h"
#include "base/Prompt.h"
#include "base/TrayNotices.h"
#include "monitor/MonitorState.h"
#include "platform/time/ThreadStop.h"
#include "records/EventLog.h"
#include "records/MessageFormat.h"

namespace velkaro {

bool ProblemReporter::stopping() {
    return currentThreadStop().stop_requested();
}

void ProblemReporter::reportProblem(const std::string& text) {
    if (stopping()) {
        return;
    }
    if (d_.settings.general.balloonTipsActive.load() == 1) {
        d_.tray.showBalloon(text, d_.state.hostName(), BalloonIcon::Information, 10);
    }
    // While the host list runs nobody may have to answer a box, or the round-robin stalls.
    if (d_.settings.hosts.hostListActive.load() != 1) {
        d_.prompt.show(text, PromptIcon::Error);
    }
}

void ProblemReporter::reportLoss(const char* event, const char* message, perf::Status status) {
    // reportProblem checks again, but only this check keeps a stopping thread's loss out of the
    // log.
    if (stopping()) {
        return;
    }
    d_.log.write(EventCategory::Problem, event, {d_.state.hostName(), d_.state.hostAddress()});
    reportProblem(formatMessage(message, {std::int64_t{status}}));
}

}  // namespace velkaro
