#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <mutex>

#include "notify/NoticeScreen.h"
#include "ui/GuiThreadCall.h"

namespace velkaro {

class CResourceTriggeredDlg;
class NoticeBar;

// The bar and the "Resource Triggered" dialog of visual notices, as widgets on the GUI
// thread. The notice threads call in and wait: a bar frame is drawn before drawBar()
// returns, and showTriggeredDialog() returns when the dialog has been closed. Closing
// the screen (the program ends) takes both down and lets every waiting notice go.
class QtNoticeScreen final : public QObject, public NoticeScreen {
    Q_OBJECT
public:
    // Made on the GUI thread.
    QtNoticeScreen();
    ~QtNoticeScreen() override;
    QtNoticeScreen(const QtNoticeScreen&) = delete;
    QtNoticeScreen& operator=(const QtNoticeScreen&) = delete;

    // From a notice's thread.
    bool drawBar(int red, const std::string& text) override;
    void hideBar() override;
    void showTriggeredDialog(const TriggeredDetails& details, std::stop_token stop) override;

    // On the GUI thread, as the program closes: nothing is shown any more.
    void close();

    // What is on the screen now (GUI thread; for tests).
    [[nodiscard]] NoticeBar* bar() const;
    [[nodiscard]] CResourceTriggeredDlg* dialog() const;

private:
    // A notice waiting for its dialog to close.
    struct DialogWait;

    void releaseDialogWait();

    ui::GuiThreadCall calls_;
    std::unique_ptr<NoticeBar> bar_;
    QPointer<CResourceTriggeredDlg> dialog_;
    std::mutex waitMutex_;
    std::shared_ptr<DialogWait> wait_;
};

}  // namespace velkaro
