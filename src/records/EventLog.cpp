#include "records/EventLog.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "base/Prompt.h"
#include "platform/io/WriteAll.h"
#include "platform/text/PrintableText.h"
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

// Appends `line` (without its line end) to the log, with the header first when the file
// is empty. The file's own lock, held from the header check to the last byte, keeps
// writers of other processes from interleaving lines or writing the header twice. A
// write that stops short (a full disk) is undone, so that no part of a line stays for
// the next event to be glued onto.
bool appendEvent(const std::string& filename, const std::string& line) {
    const int fd = ::open(filename.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    const off_t end = ::lseek(fd, 0, SEEK_END);
    std::string data;
    if (end == 0) {
        data = EventLog::kHeader;
    }
    data += line;
    data += "\r\n";
    const bool written = end >= 0 && io::writeAll(fd, data);
    if (!written && end >= 0) {
        while (::ftruncate(fd, end) != 0 && errno == EINTR) {
        }
    }
    ::close(fd);  // also releases the lock
    return written;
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
        event.timestamp = timestampOf(clock_.wallNow());
        // One event, one line: nothing a host or process names can start a line of its own.
        event.message = printableText(formatMessage(format, args));
        if (s.active != 0 && (s.details & bitOf(category)) == 0) {
            outcome = kCategoryOff;
        } else if (s.active != 0 && !appendEvent(s.filename, lineFor(event))) {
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
