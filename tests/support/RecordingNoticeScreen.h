#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "notify/NoticeScreen.h"

namespace velkaro::test {

// A screen that writes down the bar's frames and holds the "Resource Triggered" dialog
// open until the test presses its OK.
class RecordingNoticeScreen final : public NoticeScreen {
public:
    bool drawBar(int red, const std::string& text) override {
        std::lock_guard lock(mutex_);
        reds_.push_back(red);
        barText_ = text;
        barShown_ = true;
        return !closed_;
    }
    void hideBar() override {
        std::lock_guard lock(mutex_);
        barShown_ = false;
        ++hides_;
    }
    void showTriggeredDialog(const TriggeredDetails& details, std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        dialogs_.push_back(details);
        dialogOpen_ = true;
        changed_.notify_all();
        changed_.wait(lock, stop, [&] { return okPressed_ || closed_; });
        okPressed_ = false;
        dialogOpen_ = false;
        changed_.notify_all();
    }

    // The operator presses OK on the open dialog.
    void pressOk() {
        std::lock_guard lock(mutex_);
        okPressed_ = true;
        changed_.notify_all();
    }
    // The window goes away: an open dialog lets its notice go, the bar draws no more.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }
    // Waits (in real time, at most 10 s) until a dialog is open or closed.
    bool waitForDialog(bool open) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return dialogOpen_ == open; });
    }

    [[nodiscard]] std::vector<int> reds() const {
        std::lock_guard lock(mutex_);
        return reds_;
    }
    [[nodiscard]] std::string barText() const {
        std::lock_guard lock(mutex_);
        return barText_;
    }
    [[nodiscard]] bool barShown() const {
        std::lock_guard lock(mutex_);
        return barShown_;
    }
    [[nodiscard]] int hides() const {
        std::lock_guard lock(mutex_);
        return hides_;
    }
    [[nodiscard]] bool dialogOpen() const {
        std::lock_guard lock(mutex_);
        return dialogOpen_;
    }
    [[nodiscard]] std::vector<TriggeredDetails> dialogs() const {
        std::lock_guard lock(mutex_);
        return dialogs_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<int> reds_;
    std::string barText_;
    bool barShown_ = false;
    int hides_ = 0;
    bool dialogOpen_ = false;
    bool okPressed_ = false;
    bool closed_ = false;
    std::vector<TriggeredDetails> dialogs_;
};

}  // namespace velkaro::test
