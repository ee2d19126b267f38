#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/perf/Source.h"

namespace velkaro {

// The query and counters of one connection.
struct CounterSet {
    perf::QueryHandle query = 0;
    bool open = false;
    perf::CounterHandle uptime = 0;
    perf::CounterHandle cpuLoad = 0;
    perf::CounterHandle processes = 0;
    perf::CounterHandle threads = 0;
    perf::CounterHandle memUsed = 0;
    perf::CounterHandle memPages = 0;
    perf::CounterHandle memPagefile = 0;
    perf::CounterHandle memInUse = 0;  // only for the tray's load icon; hosts may lack it
    perf::CounterHandle diskReadRate = 0;
    perf::CounterHandle diskWriteRate = 0;
    perf::CounterHandle diskReadBusy = 0;
    perf::CounterHandle diskWriteBusy = 0;
    perf::CounterHandle netReceive = 0;
    perf::CounterHandle netSend = 0;
    bool hasNetwork = false;
    bool processesFromObjects = false;
};

// The Top 10 list of one sample.
struct TopProcessList {
    std::vector<std::string> names;
    std::vector<perf::CounterHandle> handles;
    // One counter (the only handle) reads every process, and the names come with its values.
    bool everyProcess = false;
    std::vector<std::int64_t> values;
    std::string counterIndexText;
    [[nodiscard]] std::size_t count() const { return names.size(); }
};

}  // namespace velkaro
