/*
 * Formats events, appends them to the log file and passes them on to observers. write() takes one
 * copy of the settings, then builds and appends the line under the file lock, and only after
 * releasing it shows a failure and notifies. Settings, file and observers each have their own
 * mutex, and no function here holds two of them at once.
 */
#include "records/EventLog.h"

#include <fmt/format.h>

#include <ctime>

#include "base/Prompt.h"
#include "platform/io/LockedAppend.h"
#include "platform/text/PrintableText.h"
#include "platform/time/Clock.h"

namespace velkaro {

namespace {

// Gives for example "2024 03 05 : 14 07 09". The zero-padded form is one that LogReader parses
// back; tm counts years from 1900 and months from 0, hence the additions.
std::string timestampOf(Clock::WallTime when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    return fmt::format("{:04d} {:02d} {:02d} : {:02d} {:02d} {:02d}", local.tm_year + 1900,
                       local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

EventLog::EventLog(const Clock& clock, Prompt* prompt) : clock_(clock), prompt_(prompt) {}

void EventLog::configure(EventLogSettings settings) {
    std::lock_guard lock(settingsMutex_);
    settings_ = std::move(settings);
}

EventLogSettings EventLog::settings() const {
    std::lock_guard lock(settingsMutex_);
    return settings_;
}

std::string EventLog::lineFor(const LoggedEvent& event) {
    return fmt::format("{} : {} : {}", event.timestamp, letterOf(event.category), event.message);
}

int EventLog::write(EventCategory category, std::string_view format,
                    std::initializer_list<MessageArg> args) {
    const EventLogSettings s = settings();
    LoggedEvent event;
    event.category = category;
    int outcome = kWritten;
    {
        std::lock_guard lock(fileMutex_);
        // The time is taken under the lock, so that writers in this process append in the order in
        // which they read the clock.
        event.timestamp = timestampOf(clock_.wallNow());
        // One event, one line: nothing a host or process names can start a line of its own.
        event.message = printableText(formatMessage(format, args));
        // With details 5 (1 + 4), Information and Condition pass and a Problem gives kCategoryOff.
        // When the log is off, neither branch runs and the outcome stays kWritten.
        if (s.active != 0 && (s.details & bitOf(category)) == 0) {
            outcome = kCategoryOff;
        } else if (s.active != 0 &&
                   io::appendLocked(s.filename, kHeader, lineFor(event) + "\r\n") !=
                       io::AppendOutcome::Written) {
            outcome = kFailed;
        }
    }
    if (outcome == kFailed && prompt_ != nullptr) {
        // Outside the lock: a modal box on this thread must not stop other writers.
        prompt_->show("Failed to create log file", PromptIcon::Error);
    }
    notify(event);
    return outcome;
}

int EventLog::subscribe(Observer observer) {
    std::lock_guard lock(observersMutex_);
    // Ids count up from 1 and are not reused by later subscriptions.
    const int id = nextObserverId_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
}

void EventLog::unsubscribe(int id) {
    std::lock_guard lock(observersMutex_);
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void EventLog::notify(const LoggedEvent& event) {
    std::vector<Observer> copy;
    {
        // The observers are copied so that they run without the lock; one that calls subscribe()
        // or unsubscribe() would otherwise deadlock.
        std::lock_guard lock(observersMutex_);
        for (const auto& entry : observers_) {
            copy.push_back(entry.second);
        }
    }
    for (const Observer& observer : copy) {
        observer(event);
    }
}

}  // namespace velkaro
