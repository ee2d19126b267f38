#pragma once

#include <string>
#include <vector>

#include "monitor/BoxModels.h"
#include "monitor/MonitorView.h"

namespace CLI {
class App;
}

namespace velkaro::cli {

class CliEngine;

inline constexpr InstanceBox kInstanceBoxes[] = {InstanceBox::Processor, InstanceBox::Disk,
                                                 InstanceBox::Network};

// Exit codes of the monitoring commands: 1 the host could not be watched, 2 bad input.
inline constexpr int kHostFailed = 1;
inline constexpr int kBadInput = 2;

// The HOST argument; an empty one is refused as bad input.
void addHostArgument(CLI::App& cmd, std::string& host, bool required,
                     const std::string& description = "Host name or IPv4 address");

// --cpu, --disk and --net: instances chosen by the names the window's boxes show
// ("velkaro-cli instances HOST" lists them).
struct InstanceOptions {
    std::string cpu;
    std::string disk;
    std::string net;
    [[nodiscard]] InstanceNames names() const { return {cpu, disk, net}; }
};
void addInstanceOptions(CLI::App& cmd, InstanceOptions& options);

// What the options chose that the connected host does not offer, one line per choice
// ("web1 has no disk "9 sdz" (velkaro-cli instances web1 lists them)"); empty when all
// were found.
std::vector<std::string> unmatchedChoices(const CliEngine& cli, const std::string& host,
                                          const InstanceOptions& options);

// The name of the instance a box's counters watch: the chosen one, else the box's
// selection.
std::string watchedInstance(const CliEngine& cli, InstanceBox box, const InstanceOptions& options);

// The words the options and `instances` use for the boxes: "cpu", "disk", "net".
const char* optionWord(InstanceBox box);

}  // namespace velkaro::cli
