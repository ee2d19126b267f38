#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "records/EventCategory.h"
#include "records/MessageFormat.h"

namespace velkaro {

class Clock;
class Prompt;

// The log's settings (LogActive, LogDetails, LogFilename).
struct EventLogSettings {
    std::uint32_t active = 0;
    std::uint32_t details = 15;
    std::string filename;
};

// One event as it was written (or would have been, had the log been on).
struct LoggedEvent {
    EventCategory category = EventCategory::Information;
    std::string timestamp;  // "%Y %m %d : %H %M %S" in local time
    std::string message;
};

// The one writer of the event log. Each event opens, appends and closes the file, so the
// operator can view, clear or replace it at any time. A lock on the file itself, across
// processes, keeps lines from interleaving and the header from being written twice; a
// line that cannot be written whole is not written at all. Control characters in a
// message are written as "?", so that every event stays one line.
class EventLog {
public:
    // kFailed: the file could not be opened or the line not written whole (after the
    // message box).
    enum Outcome { kWritten = 1, kCategoryOff = 2, kFailed = -1 };
    using Observer = std::function<void(const LoggedEvent&)>;

    EventLog(const Clock& clock, Prompt* prompt);

    void configure(EventLogSettings settings);
    [[nodiscard]] EventLogSettings settings() const;

    int write(EventCategory category, std::string_view format,
              std::initializer_list<MessageArg> args = {});

    // Observers see every event that is written, whether or not the log is on, on the
    // writing thread, after the file was written. Returns an id for unsubscribe().
    int subscribe(Observer observer);
    void unsubscribe(int id);

    static std::string lineFor(const LoggedEvent& event);  // without the line end
    static constexpr std::string_view kHeader = "Velkaro [LOGVERSION 1.0]\r\n-\r\n";

private:
    void notify(const LoggedEvent& event);

    const Clock& clock_;
    Prompt* prompt_;
    mutable std::mutex settingsMutex_;
    EventLogSettings settings_;
    std::mutex fileMutex_;  // held around timestamp, format, open, append, close
    std::mutex observersMutex_;
    std::vector<std::pair<int, Observer>> observers_;
    int nextObserverId_ = 1;
};

}  // namespace velkaro
