/*
 * Turns monitor samples, Top 10 rows and instance lists into strings of text, JSON or CSV and
 * prints nothing itself. The functions share no state, so calls need no order. Text and CSV pass
 * names from the host through printableText, while JSON takes the raw bytes and relies on the
 * serializer to escape or replace them. The JSON and CSV samples choose averages or current values
 * by the same flag, and the CSV header and rows both walk kAllResources, which keeps their columns
 * aligned.
 */
#include "cli/SampleFormat.h"

#include <fmt/format.h>

#include <ctime>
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
    // Without network figures the whole part is left out rather than shown as zeros, and the
    // uptime follows the disk part.
    if (p.hasNetwork) {
        line +=
            fmt::format("  net in {} out {} total {} kB/s", p.netReceive, p.netSend, p.netTotal);
    }
    line += fmt::format("  up {}", p.uptime);
    return line;
}

std::string sampleJson(const MonitorSnapshot& s, bool averages) {
    // The ordered type prints keys as they are added: the resources first, then HOST, IP and
    // UPTIME.
    nlohmann::ordered_json j;
    for (ResourceKind kind : kAllResources) {
        const std::int64_t v = averages ? s.totals.average(kind) : s.current.value(kind);
        // Keeps the low 32 bits and reads them as signed: 3000000000 becomes -1294967296.
        // sampleCsvRow converts the same way, so both outputs agree.
        j[std::string(namesOf(kind).formField)] =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(v & 0xFFFFFFFF));
    }
    j["HOST"] = s.hostName;
    j["IP"] = s.hostAddress;
    j["UPTIME"] = s.uptime.totalSeconds();
    // Host and process names are bytes from the host; never let one break the line.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

// A field is quoted when it holds a separator, a quote or a line end; quotes are doubled.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    // Wrapping and doubling happen in one pass: a"b becomes "a""b", and a,b becomes "a,b".
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

}  // namespace

std::string sampleCsvHeader() {
    std::string out = "Time,Host,Address";
    for (ResourceKind kind : kAllResources) {
        out += "," + csvField(std::string(namesOf(kind).reportColumn));
    }
    // The fixed columns, three in front and the uptime last, must stay in step with sampleCsvRow.
    return out + ",Uptime (s)";
}

std::string sampleCsvRow(const std::string& localTime, const MonitorSnapshot& s, bool averages) {
    // Names from the host keep to their row: control characters become "?".
    std::string out =
        fmt::format("{},{},{}", csvField(localTime), csvField(printableText(s.hostName)),
                    csvField(printableText(s.hostAddress)));
    for (ResourceKind kind : kAllResources) {
        const std::int64_t v = averages ? s.totals.average(kind) : s.current.value(kind);
        out += fmt::format(",{}",
                           static_cast<std::int32_t>(static_cast<std::uint32_t>(v & 0xFFFFFFFF)));
    }
    return out + fmt::format(",{}", s.uptime.totalSeconds());
}

std::string csvTime(std::chrono::system_clock::time_point at) {
    const std::time_t t = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as 2026-12.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", local.tm_year + 1900,
                       local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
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
    // Set up before the loop so that no rows still give "processes": [] instead of a missing key.
    j["processes"] = nlohmann::ordered_json::array();
    for (const auto& [name, value] : rows) {
        j["processes"].push_back({{"name", name}, {"value", value}});
    }
    // The default handler throws on bytes that are not valid UTF-8; this one substitutes them.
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
        // An option listed twice keeps its last names here, while instancesText prints both lists.
        j[option] = names;
    }
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace velkaro::cli
