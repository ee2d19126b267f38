/*
 * Fetches the maker's message on a worker thread and shows it in the controls of the base dialog.
 * initialiseDialog starts the request, and present takes the outcome on the GUI thread, where it
 * either stops at a failure or fills the status line and the text box.
 */
#include "web/gui/CCommunicatorDlg.h"

#include "resources/ResourceIds.h"
#include "web/gui/WebDialogTexts.h"

namespace velkaro {

CCommunicatorDlg::CCommunicatorDlg(QWidget* owner, MakerServices services, Prompt& prompt)
    : CServiceReplyDlg(res::kCommunicatorDialog, QStringLiteral("Communicator"),
                       QStringLiteral("Message"), res::kCommunicatorMessage, owner),
      services_(std::move(services)),
      prompt_(prompt) {}

void CCommunicatorDlg::initialiseDialog() {
    // The job captures this copy and not the dialog, because closing does not wait for the job and
    // it may outlive the dialog.
    const MakerServices services = services_;
    worker_.start<MessageOutcome>(
        [services](std::stop_token stop) { return services.fetchMessage(std::move(stop)); },
        [this](const MessageOutcome& outcome) { present(outcome); });
}

void CCommunicatorDlg::present(const MessageOutcome& outcome) {
    if (showFailure(outcome.status, prompt_, false)) {
        return;
    }
    const MessageFile& file = outcome.file;
    if (file.hasLink()) {
        showLink(QString::fromStdString(file.linkText), QString::fromStdString(file.linkTarget));
    } else {
        showStatus(QString::fromLatin1(webtext::kConnectionEstablished));
    }
    showText(QString::fromStdString(file.message));
}

}  // namespace velkaro
