// Writes events into an event log from a process of its own, for the tests that need
// real processes: several starting one log at once, and a disk that fills up.
//
//   velkaro_event_log_writer race LOG
//       waits until its standard input ends, then writes "Log started" once.
//   velkaro_event_log_writer fill LOG FILLER
//       writes events until one fails (the disk is full) and two more after it, then
//       removes FILLER to free room and writes one last event. Prints "failed N",
//       "prompts N" and "last OUTCOME" on lines of their own.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/Prompt.h"
#include "platform/time/SystemClock.h"
#include "records/EventLog.h"

namespace {

using velkaro::EventCategory;
using velkaro::EventLog;

class CountingPrompt final : public velkaro::Prompt {
public:
    velkaro::PromptAnswer show(std::string_view, velkaro::PromptIcon,
                               velkaro::PromptButtons) override {
        ++shown;
        return velkaro::PromptAnswer::Ok;
    }
    int shown = 0;
};

int race(EventLog& log) {
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return log.write(EventCategory::Information, "Log started") == EventLog::kWritten ? 0 : 1;
}

int fill(EventLog& log, CountingPrompt& prompt, const char* filler) {
    // Lines of 130 bytes never end exactly at the end of a page of the file system.
    const std::string padding(90, 'x');
    int failed = 0;
    for (std::int64_t n = 0; n < 100'000 && failed < 3; ++n) {
        if (log.write(EventCategory::Information, "event %d %s", {n, padding}) ==
            EventLog::kFailed) {
            ++failed;
        }
    }
    ::unlink(filler);
    const int last = log.write(EventCategory::Information, "written once there was room again");
    std::printf("failed %d\nprompts %d\nlast %d\n", failed, prompt.shown, last);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: velkaro_event_log_writer race LOG | fill LOG FILLER\n", stderr);
        return 2;
    }
    velkaro::SystemClock clock;
    CountingPrompt prompt;
    EventLog log(clock, &prompt);
    log.configure({1, 15, argv[2]});
    if (std::strcmp(argv[1], "race") == 0) {
        return race(log);
    }
    if (std::strcmp(argv[1], "fill") == 0 && argc == 4) {
        return fill(log, prompt, argv[3]);
    }
    return 2;
}
