#include "records/EventLog.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "base/Prompt.h"
#include "platform/io/WriteAll.h"
#include "platform/time/Clock.h"

namespace velkaro {

namespace {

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
    bool failed = false;
    {
        std::lock_guard lock(fileMutex_);
        event.timestamp = timestampOf(clock_.wallNow());
        event.message = formatMessage(format, args);
        if (s.active == 0) {
            outcome = kWritten;
        } else if ((s.details & bitOf(category)) == 0) {
            outcome = kCategoryOff;
        } else {
            // O_APPEND keeps even another process's appends whole; the lock keeps the
            // header check and the line of this process together.
            const int fd =
                ::open(s.filename.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0) {
                failed = true;
            } else {
                std::string data;
                if (::lseek(fd, 0, SEEK_END) == 0) {
                    data = kHeader;
                }
                data += lineFor(event);
                data += "\r\n";
                io::writeAll(fd, data);
                ::close(fd);
            }
        }
    }
    if (failed) {
        // Outside the lock: a modal box on this thread must not stop other writers.
        if (prompt_ != nullptr) {
            prompt_->show("Failed to create log file", PromptIcon::Error);
        }
        outcome = kFailed;
    }
    notify(event);
    return outcome;
}

int EventLog::subscribe(Observer observer) {
    std::lock_guard lock(observersMutex_);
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
