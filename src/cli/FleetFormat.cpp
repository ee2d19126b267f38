/*
 * Renders one fleet host, or the closing totals, as a line of text or as one line of JSON. Each
 * function builds its string from the snapshot or summary it is given and leaves the printing to
 * its caller. In the text form names pass through printableText, while the JSON form relies on
 * JSON's escaping and on replacing bytes that are not UTF-8.
 */
#include "cli/FleetFormat.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/text/PrintableText.h"

namespace velkaro::cli {

using fleet::FleetHostState;
using RK = ResourceKind;

std::string fleetLine(const fleet::FleetHostSnapshot& h) {
    std::string line = fmt::format("{} ({})  {}", printableText(h.hostName),
                                   printableText(h.address.empty() ? h.listText : h.address),
                                   fleet::stateText(h.state));
    // A lost host returns here, before its sample is looked at, so the line never shows old values
    // beside the problem.
    if (h.state == FleetHostState::Lost) {
        return line + fmt::format("  {}", printableText(h.problem));
    }
    if (!h.sampleValid) {
        return line;
    }
    const ResourceSample& s = h.current;
    line += fmt::format(
        "  cpu {}%  processes {}  threads {}  memory {} MB  disk read {}% write {}% total {} "
        "kB/s  net in {} out {} total {} kB/s  up {} s",
        s.value32(RK::CpuLoad), s.value32(RK::CpuProcess), s.value32(RK::CpuThread),
        s.value32(RK::MemUsed), s.value32(RK::DiskRead), s.value32(RK::DiskWrite),
        s.value32(RK::DiskTotal), s.value32(RK::NetworkRx), s.value32(RK::NetworkTx),
        s.value32(RK::NetworkTotal), h.uptime.totalSeconds());
    return line;
}

std::string fleetJson(const fleet::FleetHostSnapshot& h) {
    // ordered_json keeps the keys in the order they are added, where plain json would sort them.
    nlohmann::ordered_json j;
    j["HOST"] = h.hostName;
    j["IP"] = h.address.empty() ? h.listText : h.address;
    j["STATE"] = std::string(fleet::stateText(h.state));
    // Unlike the text line, this does not depend on the state: a lost host with sampleValid still
    // set keeps its values next to PROBLEM.
    if (h.sampleValid) {
        for (ResourceKind kind : kAllResources) {
            j[std::string(namesOf(kind).formField)] = h.current.value32(kind);
        }
        j["UPTIME"] = h.uptime.totalSeconds();
    }
    j["SAMPLES"] = h.samples;
    if (h.state == FleetHostState::Lost) {
        j["PROBLEM"] = h.problem;
    }
    // Names are bytes from the hosts and the resolver; never let one break the line.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string fleetSummaryText(const fleet::FleetSummary& s) {
    std::string text = fmt::format("Fleet: {} hosts watched, {} samples, {} firings, {} lost hosts",
                                   s.hostsWatched, s.samples, s.firings, s.lostHosts);
    // Zero is left out of the text, while the JSON summary has hostsLeftOut in every case.
    if (s.hostsLeftOut != 0) {
        text += fmt::format(", {} hosts left out", s.hostsLeftOut);
    }
    return text;
}

std::string fleetSummaryJson(const fleet::FleetSummary& s) {
    nlohmann::ordered_json j;
    j["summary"] = {{"hostsWatched", s.hostsWatched},
                    {"hostsLeftOut", s.hostsLeftOut},
                    {"samples", s.samples},
                    {"firings", s.firings},
                    {"lostHosts", s.lostHosts}};
    return j.dump();
}

}  // namespace velkaro::cli
