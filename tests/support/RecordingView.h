#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/TrayNotices.h"
#include "monitor/MonitorView.h"

namespace velkaro::test {

// A MonitorView that remembers what the engine showed. Posted tasks wait in a queue
// until the test runs them with runPosted(), as the window's thread would.
class RecordingView final : public MonitorView {
public:
    void showStatus(const std::string& text) override;
    void setConnectEnabled(bool enabled) override;
    void showHostText(const std::string& text) override;
    void clearDisplay() override;
    void showInstanceBox(InstanceBox box, const BoxContents& contents) override;
    void showTop10Box(const BoxContents& contents) override;
    void enableDisplay(const DisplayEnabling& enabling) override;
    void showHostInformation(const HostInformationTexts& texts) override;
    void showCountdown(const std::string& text) override;
    void presentSample(const SamplePresentation& sample) override;
    void rememberHost(const std::string& host) override;
    [[nodiscard]] bool iconized() const override { return iconized_.load(); }
    void post(std::function<void()> task) override;

    // Runs the tasks posted so far; returns how many ran.
    int runPosted();

    std::atomic<bool> iconized_{false};
    // Runs inside each presentation, on the presenting thread, with the number of samples
    // presented so far; set before the engine starts.
    std::function<void(std::size_t)> onPresent;

    // Everything below is read under lock through these accessors.
    [[nodiscard]] std::vector<std::string> statuses() const;
    [[nodiscard]] std::vector<SamplePresentation> samples() const;
    [[nodiscard]] std::size_t sampleCount() const;
    [[nodiscard]] std::vector<std::string> remembered() const;
    [[nodiscard]] std::string hostText() const;
    [[nodiscard]] bool connectEnabled() const;
    [[nodiscard]] int clears() const;
    [[nodiscard]] HostInformationTexts hostInformation() const;
    [[nodiscard]] std::string countdown() const;
    [[nodiscard]] BoxContents top10Box() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> statuses_;
    std::vector<SamplePresentation> samples_;
    std::vector<std::string> remembered_;
    std::string hostText_;
    bool connectEnabled_ = true;
    int clears_ = 0;
    HostInformationTexts info_;
    std::string countdown_;
    BoxContents top10_;
    std::deque<std::function<void()>> posted_;
};

// A tray that remembers its tooltip and balloons.
class RecordingTray final : public TrayNotices {
public:
    void setTooltip(const std::string& text) override;
    void showBalloon(const std::string& text, const std::string& title, BalloonIcon icon,
                     int timeoutSeconds) override;
    void flash(int durationSeconds) override;
    [[nodiscard]] std::string tooltip() const;
    [[nodiscard]] std::vector<std::string> balloons() const;
    // Each balloon whole: text, title, icon and time-out.
    struct Balloon {
        std::string text, title;
        BalloonIcon icon;
        int timeoutSeconds;
    };
    [[nodiscard]] std::vector<Balloon> balloonsShown() const;
    // The durations of the flashes asked for, in order.
    [[nodiscard]] std::vector<int> flashes() const;
    void showLoad(int cpuPercent, int memoryPercent) override;
    void showNoLoad() override;
    // The last load shown, as {cpu, memory}; {-2, -2} for the program's own icon.
    [[nodiscard]] std::pair<int, int> load() const;

private:
    mutable std::mutex mutex_;
    std::pair<int, int> load_{-2, -2};
    std::string tooltip_;
    std::vector<Balloon> balloons_;
    std::vector<int> flashes_;
};

}  // namespace velkaro::test
