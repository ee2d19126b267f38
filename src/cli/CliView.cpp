#include "cli/CliView.h"

#include <fmt/format.h>

#include <cstdio>

#include "platform/text/PrintableText.h"

namespace velkaro::cli {

void CliView::showHostInformation(const HostInformationTexts& texts) {
    if (onHostInformation) {
        onHostInformation(texts);
    }
    wake();
}

void CliView::presentSample(const SamplePresentation& sample) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
    }
    {
        std::lock_guard lock(sampleMutex_);
        if (onSample) {
            onSample(sample);
        }
    }
    wake();
}

void CliView::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    if (!closed_) {
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
}

void CliView::runPosted() {
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
    }
    for (const std::function<void()>& task : tasks) {
        task();
    }
}

void CliView::wake() {
    std::lock_guard lock(mutex_);
    woken_ = true;
    changed_.notify_all();
}

void CliView::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    tasks_.clear();
    changed_.notify_all();
}

bool CliView::runUntil(const std::function<bool()>& done) {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            // Wakes only on a task or a wake(): whatever `done` looks at changes before one
            // (a sample or host information shown, a signal, a monitoring thread ended), so
            // no timer needs to look in between.
            changed_.wait(lock, [&] { return woken_ || !tasks_.empty() || closed_; });
            woken_ = false;
            if (!tasks_.empty()) {
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
        }
        if (task) {
            task();
        }
        if (done()) {
            return true;
        }
    }
}

PromptAnswer CliPrompt::show(std::string_view text, PromptIcon, PromptButtons buttons) {
    // Messages carry host names, which must not reach the terminal as control characters.
    fmt::print(stderr, "velkaro-cli: {}\n", printableText(text));
    std::fflush(stderr);
    switch (buttons) {
        case PromptButtons::Ok:
            return PromptAnswer::Ok;
        case PromptButtons::OkCancel:
            return PromptAnswer::Cancel;
        case PromptButtons::YesNo:
            return PromptAnswer::No;
    }
    return PromptAnswer::Ok;
}

}  // namespace velkaro::cli
