#pragma once

#include <QString>

#include "ui/CMyDialog.h"
#include "web/MakerServices.h"
#include "web/gui/DialogWorker.h"

class QLabel;
class QPlainTextEdit;

namespace velkaro {

class Prompt;
namespace ui {
class CHyperLink;
}

// The base of the dialogs that show what the maker's server sent: a status line, or in its
// place a link, a read-only box for the text, and OK. Closing the dialog drops whatever
// its request brings later.
class CServiceReplyDlg : public ui::CMyDialog {
    Q_OBJECT
public:
    [[nodiscard]] bool requestsDone() const { return worker_.idle(); }

protected:
    CServiceReplyDlg(int dialogId, const QString& caption, const QString& boxTitle, int boxId,
                     QWidget* owner);

    void showStatus(const QString& text);
    // A web address becomes a link in the status line's place; any other target leaves the
    // text in the status line, without a link.
    void showLink(const QString& text, const QString& target);
    void showText(const QString& text);
    // What a request that brought no file shows: without a connection the message, and the
    // dialog closes; an unreachable server the status line; a quiet dialog nothing. True
    // when `status` was such a failure, false when there is a file to show.
    bool showFailure(ServiceStatus status, Prompt& prompt, bool quiet);

    void done(int result) override;

    DialogWorker worker_;

private:
    QLabel* status_;
    ui::CHyperLink* link_;
    QPlainTextEdit* box_;
};

}  // namespace velkaro
