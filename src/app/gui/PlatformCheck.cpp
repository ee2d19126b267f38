/*
 * Decides at start-up whether this machine can be monitored. The checks go from the counter layer
 * over the registry to adding a real counter, and the first failure shows its message and returns
 * -1, so a later check can build on the earlier ones. Sleeping happens only in the registry check,
 * and only with startIconized set.
 */
#include "app/gui/PlatformCheck.h"

#include <string>
#include <vector>

#include "platform/perf/CounterNames.h"
#include "platform/time/Clock.h"
#include "records/MessageFormat.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

namespace velkaro {
namespace {

constexpr int kRegistryPolls = 15;
constexpr auto kPollDelay = std::chrono::seconds(1);
constexpr auto kSettleDelay = std::chrono::seconds(20);
constexpr const char* kLocalMachine = ".";

// An id without a string gives an empty text instead of an error.
std::string_view text(int id) {
    return res::stringResource(id).value_or("");
}

// The values read are thrown away; whether the read succeeds is the answer.
bool hostRegistryAnswers(RemoteRegistry& registry) {
    RegistryValues values;
    return registry.readKey(kLocalMachine, RegistryRoot::LocalMachine,
                            "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", values);
}

// With startIconized, two failed polls and a good third take 2 one-second sleeps plus the
// 20-second settle, 22 seconds in all; fifteen failures give up after 15 seconds of sleep. Without
// it, the first failure is final.
bool waitForHostRegistry(RemoteRegistry& registry, Clock& clock, bool startIconized) {
    bool foundDown = false;
    for (int poll = 0; poll < kRegistryPolls; ++poll) {
        if (hostRegistryAnswers(registry)) {
            if (foundDown) {
                // The registry was down a moment ago, so the rest of the system gets time to come
                // up too.
                clock.sleepFor(kSettleDelay, {});
            }
            return true;
        }
        foundDown = true;
        if (!startIconized) {
            return false;
        }
        clock.sleepFor(kPollDelay, {});
    }
    return false;
}

}  // namespace

int checkPlatform(perf::Source& source, RemoteRegistry& hostRegistry, Prompt& prompt, Clock& clock,
                  bool startIconized) {
    // This is always the system family the monitor was made for (message 57679).
    if (source.connectMachine(kLocalMachine) != perf::kSuccess) {
        prompt.show(text(res::kMsgNoPdh), PromptIcon::Error);
        return -1;
    }
    perf::QueryHandle probe = 0;
    if (source.openQuery(probe) != perf::kSuccess) {
        prompt.show(text(res::kMsgNoPdhFunctions), PromptIcon::Error);
        return -1;
    }
    source.closeQuery(probe);

    if (!waitForHostRegistry(hostRegistry, clock, startIconized)) {
        prompt.show(text(res::kMsgRemoteRegistry), PromptIcon::Error);
        return -1;
    }

    perf::QueryHandle query = 0;
    const perf::Status queryStatus = source.openQuery(query);
    std::string object;
    std::string counter;
    // Windows translates counter names, so they are looked up by index; an English system gives
    // the path \\.\System\System Up Time.
    source.lookupNameByIndex(kLocalMachine, perf::index::System, object);
    source.lookupNameByIndex(kLocalMachine, perf::index::SystemUpTime, counter);
    // Keeps this code if the query does not open, so the message still has a second number to
    // show.
    perf::Status counterStatus = perf::PDH_INVALID_HANDLE;
    if (queryStatus == perf::kSuccess) {
        perf::CounterHandle handle = 0;
        counterStatus = source.addCounter(
            query, std::string("\\\\") + kLocalMachine + "\\" + object + "\\" + counter, handle);
        source.closeQuery(query);
    }
    if (queryStatus != perf::kSuccess || counterStatus != perf::kSuccess) {
        prompt.show(formatMessage(text(res::kMsgPrivileges),
                                  {std::int64_t{queryStatus}, std::int64_t{counterStatus}}),
                    PromptIcon::Error);
        return -1;
    }
    return 0;
}

}  // namespace velkaro
