#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "base/Prompt.h"
#include "monitor/MonitorView.h"

namespace velkaro::cli {

// The main window as the command line has it: posted tasks run on the thread that calls
// runUntil(), samples and host information go to callbacks, and nothing is remembered.
class CliView final : public MonitorView {
public:
    std::function<void(const SamplePresentation&)> onSample;
    std::function<void(const HostInformationTexts&)> onHostInformation;

    // Statuses are not shown, and wake nobody: nothing a command waits for changes with a
    // status alone (a failed connection also posts its result or ends its thread), and each
    // wake would cost watch's waiting thread and the monitoring thread a round trip.
    void showStatus(const std::string& /*text*/) override {}
    void setConnectEnabled(bool) override {}
    void showHostText(const std::string&) override {}
    void clearDisplay() override {}
    void showInstanceBox(InstanceBox, const BoxContents&) override {}
    void showTop10Box(const BoxContents&) override {}
    void enableDisplay(const DisplayEnabling&) override {}
    void showHostInformation(const HostInformationTexts& texts) override;
    void showCountdown(const std::string&) override {}
    void presentSample(const SamplePresentation& sample) override;
    void rememberHost(const std::string&) override {}
    [[nodiscard]] bool iconized() const override { return false; }
    void post(std::function<void()> task) override;

    // Runs posted tasks on the calling thread and checks `done()` after each task, each
    // wake() and at least every second; returns once it is true.
    bool runUntil(const std::function<bool()>& done);
    // Runs the tasks posted so far on the calling thread.
    void runPosted();
    // Wakes runUntil() so it checks done() again.
    void wake();
    // After close() presentSample returns at once and posted tasks are dropped.
    void close();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
    bool closed_ = false;
    bool woken_ = false;      // a wake() that runUntil has not yet answered
    std::mutex sampleMutex_;  // one sample printed at a time
};

// Problems reach the operator on stderr; every question is answered at once.
class CliPrompt final : public Prompt {
public:
    PromptAnswer show(std::string_view text, PromptIcon icon, PromptButtons buttons) override;
};

}  // namespace velkaro::cli
