#include "cli/SampleFormat.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/text/PrintableText.h"

namespace velkaro::cli {

std::string sampleLine(const std::string& host, const std::string& address,
                       const SamplePresentation& p) {
    std::string line = fmt::format(
        "{} ({})  cpu {}%  processes {}  threads {}  memory {} MB  pages {}/s  pagefile {}%  "
        "disk read {} write {} total {} kB/s",
        printableText(host), printableText(address), p.cpuLoad, p.processes, p.threads, p.memUsed,
        p.memPages, p.memPagefile, p.diskRead, p.diskWrite, p.diskTotal);
    if (p.hasNetwork) {
        line +=
            fmt::format("  net in {} out {} total {} kB/s", p.netReceive, p.netSend, p.netTotal);
    }
    line += fmt::format("  up {}", p.uptime);
    return line;
}

std::string sampleJson(const MonitorSnapshot& s, bool averages) {
    nlohmann::ordered_json j;
    for (ResourceKind kind : kAllResources) {
        const std::int64_t v = averages ? s.totals.average(kind) : s.current.value(kind);
        j[std::string(namesOf(kind).formField)] =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(v & 0xFFFFFFFF));
    }
    j["HOST"] = s.hostName;
    j["IP"] = s.hostAddress;
    j["UPTIME"] = s.uptime.totalSeconds();
    // Host and process names are bytes from the host; never let one break the line.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string top10Text(const std::string& metric,
                      const std::vector<std::pair<std::string, std::int64_t>>& rows) {
    // Process names are whatever the processes chose: one row stays one line.
    std::string out = fmt::format("Top 10 by {}\n", printableText(metric));
    for (const auto& [name, value] : rows) {
        out += fmt::format("{:>12}  {}\n", value, printableText(name));
    }
    return out;
}

std::string top10Json(const std::string& metric,
                      const std::vector<std::pair<std::string, std::int64_t>>& rows) {
    nlohmann::ordered_json j;
    j["metric"] = metric;
    j["processes"] = nlohmann::ordered_json::array();
    for (const auto& [name, value] : rows) {
        j["processes"].push_back({{"name", name}, {"value", value}});
    }
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string instancesText(const InstanceLists& lists) {
    std::string out;
    for (const auto& [option, names] : lists) {
        for (const std::string& name : names) {
            out += fmt::format("{:<5} {}\n", option, printableText(name));
        }
    }
    return out;
}

std::string instancesJson(const InstanceLists& lists) {
    nlohmann::ordered_json j;
    for (const auto& [option, names] : lists) {
        j[option] = names;
    }
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace velkaro::cli
