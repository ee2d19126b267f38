/*
 * Keeps in memory what a monitor view and a tray are told to show, so that tests can read it back.
 * Statuses, samples, balloons and the like are appended in order, while single settings such as
 * the host text or the tooltip hold just the latest value. Each object guards its state with its
 * own mutex and its accessors return copies, so a result stays steady while other threads go on
 * presenting. Posted tasks are held back until runPosted() runs them on its caller's thread.
 */
#include "support/RecordingView.h"

namespace velkaro::test {

void RecordingView::showStatus(const std::string& text) {
    std::lock_guard lock(mutex_);
    statuses_.push_back(text);
}

void RecordingView::setConnectEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    connectEnabled_ = enabled;
}

void RecordingView::showHostText(const std::string& text) {
    std::lock_guard lock(mutex_);
    hostText_ = text;
}

// Empties the host information alone: statuses, samples and the countdown stay, so a test still
// sees what came before the clearing.
void RecordingView::clearDisplay() {
    std::lock_guard lock(mutex_);
    ++clears_;
    info_ = HostInformationTexts{};
}

void RecordingView::showInstanceBox(InstanceBox, const BoxContents&) {}

void RecordingView::showTop10Box(const BoxContents& contents) {
    std::lock_guard lock(mutex_);
    top10_ = contents;
}

void RecordingView::enableDisplay(const DisplayEnabling&) {
    std::lock_guard lock(mutex_);
    connectEnabled_ = true;
}

void RecordingView::showHostInformation(const HostInformationTexts& texts) {
    std::lock_guard lock(mutex_);
    info_ = texts;
}

void RecordingView::showCountdown(const std::string& text) {
    std::lock_guard lock(mutex_);
    countdown_ = text;
}

void RecordingView::presentSample(const SamplePresentation& sample) {
    // The count is taken under the lock and carried out of the block because onPresent runs
    // unlocked. The callback may then call samples() or sampleCount(), which lock the same
    // non-recursive mutex. The third sample gives it 3.
    std::size_t count = 0;
    {
        std::lock_guard lock(mutex_);
        samples_.push_back(sample);
        count = samples_.size();
    }
    if (onPresent) onPresent(count);
}

void RecordingView::rememberHost(const std::string& host) {
    std::lock_guard lock(mutex_);
    remembered_.push_back(host);
}

void RecordingView::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
}

int RecordingView::runPosted() {
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole queue at once lets the tasks run without the lock, so a task may itself
        // post. If two tasks are queued and the first posts another, this call runs two and
        // returns 2, and the new one waits for the next call.
        tasks.swap(posted_);
    }
    for (auto& task : tasks) {
        task();
    }
    return static_cast<int>(tasks.size());
}

std::vector<std::string> RecordingView::statuses() const {
    std::lock_guard lock(mutex_);
    return statuses_;
}
std::vector<SamplePresentation> RecordingView::samples() const {
    std::lock_guard lock(mutex_);
    return samples_;
}
std::size_t RecordingView::sampleCount() const {
    std::lock_guard lock(mutex_);
    return samples_.size();
}
std::vector<std::string> RecordingView::remembered() const {
    std::lock_guard lock(mutex_);
    return remembered_;
}
std::string RecordingView::hostText() const {
    std::lock_guard lock(mutex_);
    return hostText_;
}
bool RecordingView::connectEnabled() const {
    std::lock_guard lock(mutex_);
    return connectEnabled_;
}
int RecordingView::clears() const {
    std::lock_guard lock(mutex_);
    return clears_;
}
HostInformationTexts RecordingView::hostInformation() const {
    std::lock_guard lock(mutex_);
    return info_;
}
std::string RecordingView::countdown() const {
    std::lock_guard lock(mutex_);
    return countdown_;
}
BoxContents RecordingView::top10Box() const {
    std::lock_guard lock(mutex_);
    return top10_;
}

void RecordingTray::setTooltip(const std::string& text) {
    std::lock_guard lock(mutex_);
    tooltip_ = text;
}
void RecordingTray::showBalloon(const std::string& text, const std::string& title, BalloonIcon icon,
                                int timeoutSeconds) {
    std::lock_guard lock(mutex_);
    balloons_.push_back({text, title, icon, timeoutSeconds});
}
void RecordingTray::flash(int durationSeconds) {
    std::lock_guard lock(mutex_);
    flashes_.push_back(durationSeconds);
}
std::string RecordingTray::tooltip() const {
    std::lock_guard lock(mutex_);
    return tooltip_;
}
std::vector<std::string> RecordingTray::balloons() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const Balloon& balloon : balloons_) {
        texts.push_back(balloon.text);
    }
    return texts;
}
std::vector<RecordingTray::Balloon> RecordingTray::balloonsShown() const {
    std::lock_guard lock(mutex_);
    return balloons_;
}
std::vector<int> RecordingTray::flashes() const {
    std::lock_guard lock(mutex_);
    return flashes_;
}

void RecordingTray::showLoad(int cpuPercent, int memoryPercent) {
    std::lock_guard lock(mutex_);
    load_ = {cpuPercent, memoryPercent};
}

void RecordingTray::showNoLoad() {
    std::lock_guard lock(mutex_);
    // The pair is also the starting value of load_, so load() reads the same here as on a tray
    // that was never given a load.
    load_ = {-2, -2};
}

std::pair<int, int> RecordingTray::load() const {
    std::lock_guard lock(mutex_);
    return load_;
}

}  // namespace velkaro::test
