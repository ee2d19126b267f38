/*
 * Shows the result of an update check, either one it starts itself or one handed to it. Given
 * services, initialiseDialog runs the check on a worker thread; given an outcome, the constructor
 * presents it at once. Both ways meet in present, which sets result_ and fills the base dialog.
 */
#include "web/gui/CUpdateCheckDlg.h"

#include "resources/ResourceIds.h"
#include "web/gui/WebDialogTexts.h"

namespace velkaro {

CUpdateCheckDlg::CUpdateCheckDlg(QWidget* owner, MakerServices services, Prompt& prompt)
    : CServiceReplyDlg(res::kUpdateCheckDialog, QStringLiteral("Checking Updates"),
                       QStringLiteral("Version History"), res::kVersionHistory, owner),
      services_(std::move(services)),
      prompt_(prompt) {}

CUpdateCheckDlg::CUpdateCheckDlg(QWidget* owner, UpdateCheckOutcome found, Prompt& prompt)
    : CServiceReplyDlg(res::kUpdateCheckDialog, QStringLiteral("Checking Updates"),
                       QStringLiteral("Version History"), res::kVersionHistory, owner),
      found_(std::move(found)),
      prompt_(prompt) {
    // Works in the constructor because the base class has already built its controls and found_ is
    // set, which automatic() relies on.
    present(*found_);
}

void CUpdateCheckDlg::initialiseDialog() {
    // Empty when the outcome was handed in, so no second check is made.
    if (!services_) {
        return;
    }
    const MakerServices services = *services_;
    worker_.start<UpdateCheckOutcome>(
        [services](std::stop_token stop) { return services.checkForUpdate(std::move(stop)); },
        [this](const UpdateCheckOutcome& outcome) { present(outcome); });
}

void CUpdateCheckDlg::present(const UpdateCheckOutcome& outcome) {
    // On failure result_ stays None; an automatic dialog also shows no message.
    if (showFailure(outcome.status, prompt_, automatic())) {
        return;
    }
    const VersionFile& file = outcome.file;
    if (updateAvailable(file)) {
        result_ = Result::UpdateAvailable;
        // A file version of "2.5" gives "Version 2.5 is available".
        showLink(QString::fromLatin1(webtext::kVersionAvailable)
                     .arg(QString::fromStdString(file.version)),
                 QString::fromStdString(file.address));
    } else {
        result_ = Result::NoUpdate;
        showStatus(QString::fromLatin1(webtext::kNoUpdate));
    }
    showText(QString::fromStdString(file.history));
}

}  // namespace velkaro
