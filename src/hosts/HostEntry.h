#pragma once

#include <cstdint>
#include <string>

#include "monitor/InstanceSelections.h"

namespace velkaro {

// One entry of the host list: a host or a range of addresses on one class-C net, with what
// was learnt about it when it was added and the instances chosen for it.
struct HostEntry {
    std::string text;             // a host name, an address or "first - last"
    std::string windows;          // "%s.%s (%s)" of the host's version values; empty when unknown
    std::uint32_t installed = 0;  // seconds since 1970 UTC; 0 when unknown
    std::string bios;             // the host's BIOS date text as reported
    std::string cpu;              // instance names, each followed by a line feed
    std::string disk;
    std::string network;
    std::uint32_t cpuSel = kNoSelection;
    std::uint32_t diskSel = kNoSelection;
    std::uint32_t networkSel = kNoSelection;

    friend bool operator==(const HostEntry&, const HostEntry&) = default;
};

}  // namespace velkaro
