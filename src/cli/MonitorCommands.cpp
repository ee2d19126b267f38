// velkaro-cli sample, top and info: the monitoring engine without windows.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cstdio>

#include "base/SettingsTable.h"
#include "cli/CliEngine.h"
#include "cli/Commands.h"
#include "cli/SampleFormat.h"
#include "monitor/BoxModel.h"
#include "monitor/HostInformation.h"
#include "platform/text/PrintableText.h"

namespace velkaro::cli {

namespace {

struct SampleOptions {
    std::string host;
    int count = 0;  // 0: until interrupted
    int interval = 0;
    bool average = false;
    std::string source = "auto";
    std::string format = "text";
};

void addSourceAndFormat(CLI::App& cmd, std::string& source, std::string& format) {
    cmd.add_option("--source", source, "Where counters come from: auto, procfs or pcp")
        ->check(CLI::IsMember({"auto", "procfs", "pcp"}));
    cmd.add_option("--format", format, "Output: text or json")
        ->check(CLI::IsMember({"text", "json"}));
}

int runSample(const Context& context, const SampleOptions& o) {
    CliEngine cli(context, o.source);
    if (o.interval > 0) {
        cli.settings.statistics.queryInterval = static_cast<std::uint32_t>(o.interval);
    }
    cli.settings.statistics.averageActive = o.average ? 1 : 0;
    cli.settings.statistics.top10Active = 0;
    std::atomic<int> shown{0};
    cli.view.onSample = [&](const SamplePresentation& p) {
        const MonitorSnapshot snap = cli.state.snapshot();
        const std::string host = snap.hostName.empty() ? o.host : snap.hostName;
        if (o.format == "json") {
            fmt::print("{}\n", sampleJson(snap, o.average));
        } else {
            fmt::print("{}\n", sampleLine(host, snap.hostAddress, p));
        }
        std::fflush(stdout);
        ++shown;
    };
    return cli.run(o.host, [&] { return o.count > 0 && shown.load() >= o.count; });
}

struct TopOptions {
    std::string host;
    std::string metric = "CPU (%)";
    std::string source = "auto";
    std::string format = "text";
};

int runTop(const Context& context, const TopOptions& o) {
    CliEngine cli(context, o.source);
    cli.settings.statistics.top10Active = 1;
    cli.settings.statistics.top10MinDis = 0;
    cli.engine->setTop10Choice(o.metric);
    std::atomic<int> shown{0};
    cli.view.onSample = [&](const SamplePresentation& p) {
        if (p.withTop10) {
            ++shown;
        }
    };
    const int rc = cli.run(o.host, [&] { return shown.load() >= 1; });
    if (rc != 0) {
        return rc;
    }
    const std::string metric =
        cli.engine->top10Contents().items.empty() ? o.metric : cli.engine->top10Choice();
    const auto rows = cli.engine->lastTop10();
    if (o.format == "json") {
        fmt::print("{}\n", top10Json(metric, rows));
    } else {
        fmt::print("{}", top10Text(metric, rows));
    }
    return 0;
}

struct InfoOptions {
    std::string host;
    std::string source = "auto";
};

int runInfo(const Context& context, const InfoOptions& o) {
    CliEngine cli(context, o.source);
    cli.settings.statistics.top10Active = 0;
    HostInformationTexts info;
    std::atomic<bool> haveInfo{false};
    cli.view.onHostInformation = [&](const HostInformationTexts& texts) {
        info = texts;
        haveInfo = true;
    };
    const int rc = cli.run(o.host, [&] { return haveInfo.load(); });
    if (rc != 0) {
        return rc;
    }
    const MonitorSnapshot snap = cli.state.snapshot();
    // The texts come from the host: each stays on its line.
    const auto shown = [](const std::string& text) { return printableText(text); };
    fmt::print("Host:       {} ({})\n", shown(snap.hostName), shown(snap.hostAddress));
    fmt::print("Boottime:   {}\n", shown(info.boot));
    fmt::print("Uptime:     {}\n", uptimeText(snap.uptime));
    fmt::print("Version:    {}\n", shown(info.windows));
    fmt::print("Installed:  {}\n", shown(info.installed));
    fmt::print("BIOS:       {}\n", shown(info.bios));
    return 0;
}

}  // namespace

void addSampleCommand(CLI::App& app, Context& context) {
    auto options = std::make_shared<SampleOptions>();
    CLI::App* cmd = app.add_subcommand("sample", "Connect to HOST and print each sample");
    cmd->add_option("host", options->host, "Host name or IPv4 address")->required();
    cmd->add_option("--count", options->count, "Stop after N samples (default: run until ^C)")
        ->check(CLI::NonNegativeNumber);
    const SettingRange seconds = settingEntry(SettingId::QueryInterval).range;
    cmd->add_option("--interval", options->interval,
                    fmt::format("Seconds between the two collections of a sample, {} to {}",
                                seconds.low, seconds.high))
        ->check(CLI::Range(static_cast<int>(seconds.low), static_cast<int>(seconds.high)));
    cmd->add_flag("--average", options->average, "Show averages since connecting");
    addSourceAndFormat(*cmd, options->source, options->format);
    cmd->callback([&context, options] { context.exitCode = runSample(context, *options); });
}

void addTopCommand(CLI::App& app, Context& context) {
    auto options = std::make_shared<TopOptions>();
    CLI::App* cmd = app.add_subcommand("top", "Print the Top 10 processes of HOST");
    cmd->add_option("host", options->host, "Host name or IPv4 address")->required();
    cmd->add_option("--metric", options->metric,
                    "A Top 10 item such as \"CPU (%)\" or \"Memory (kB)\"");
    addSourceAndFormat(*cmd, options->source, options->format);
    cmd->callback([&context, options] { context.exitCode = runTop(context, *options); });
}

void addInfoCommand(CLI::App& app, Context& context) {
    auto options = std::make_shared<InfoOptions>();
    CLI::App* cmd = app.add_subcommand("info", "Print boot time, uptime and system information");
    cmd->add_option("host", options->host, "Host name or IPv4 address")->required();
    cmd->add_option("--source", options->source, "auto, procfs or pcp")
        ->check(CLI::IsMember({"auto", "procfs", "pcp"}));
    cmd->callback([&context, options] { context.exitCode = runInfo(context, *options); });
}

}  // namespace velkaro::cli
