#include "notify/gui/QtNoticeScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <condition_variable>

#include "notify/gui/CResourceTriggeredDlg.h"
#include "notify/gui/NoticeBar.h"

namespace velkaro {

struct QtNoticeScreen::DialogWait {
    std::mutex mutex;
    std::condition_variable_any changed;
    bool done = false;

    void finish() {
        std::lock_guard lock(mutex);
        done = true;
        changed.notify_all();
    }
    void wait(const std::stop_token& stop) {
        std::unique_lock lock(mutex);
        changed.wait(lock, stop, [this] { return done; });
    }
};

QtNoticeScreen::QtNoticeScreen() : calls_(this) {}

QtNoticeScreen::~QtNoticeScreen() {
    close();
}

bool QtNoticeScreen::drawBar(int red, const std::string& text) {
    return calls_.callAndWait([this, red, &text] {
        if (!bar_) {
            bar_ = std::make_unique<NoticeBar>();
        }
        if (!bar_->isVisible()) {
            // The work area as the bar starts: it keeps its place while it pulses.
            const QScreen* screen = QGuiApplication::primaryScreen();
            if (screen != nullptr) {
                bar_->place(screen->availableGeometry());
            }
            bar_->setText(QString::fromStdString(text));
            bar_->show();
        }
        // Windows raised since the last frame do not cover it.
        bar_->raise();
        bar_->setRed(red);
    });
}

void QtNoticeScreen::hideBar() {
    calls_.callAndWait([this] {
        if (bar_) {
            bar_->hide();
        }
    });
}

void QtNoticeScreen::showTriggeredDialog(const TriggeredDetails& details, std::stop_token stop) {
    auto wait = std::make_shared<DialogWait>();
    {
        std::lock_guard lock(waitMutex_);
        wait_ = wait;
    }
    const bool shown = calls_.callAndWait([this, &details, wait] {
        auto* dialog = new CResourceTriggeredDlg(details);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::finished, this, [wait] { wait->finish(); });
        dialog_ = dialog;
        // Modal for itself only, as a dialog of the notice's own thread would be: the
        // main window stays usable while it is up.
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    });
    if (shown) {
        wait->wait(stop);
        // A stop leaves the dialog up: it goes with its notice.
        calls_.post([this] {
            if (dialog_) {
                dialog_->close();
            }
        });
    }
    std::lock_guard lock(waitMutex_);
    if (wait_ == wait) {
        wait_.reset();
    }
}

void QtNoticeScreen::releaseDialogWait() {
    std::shared_ptr<DialogWait> wait;
    {
        std::lock_guard lock(waitMutex_);
        wait = wait_;
    }
    if (wait) {
        wait->finish();
    }
}

NoticeBar* QtNoticeScreen::bar() const {
    return bar_.get();
}

CResourceTriggeredDlg* QtNoticeScreen::dialog() const {
    return dialog_.data();
}

void QtNoticeScreen::close() {
    calls_.close();
    releaseDialogWait();
    bar_.reset();
    delete dialog_.data();
}

}  // namespace velkaro
