// velkaro-cli sample, top, info and instances: the monitoring engine without windows.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <charconv>
#include <cstdio>

#include "base/SettingsTable.h"
#include "cli/CliEngine.h"
#include "cli/CommandOptions.h"
#include "cli/Commands.h"
#include "cli/SampleFormat.h"
#include "monitor/BoxModel.h"
#include "monitor/HostInformation.h"
#include "platform/text/NoCase.h"
#include "platform/text/PrintableText.h"

namespace velkaro::cli {

namespace {

void complain(const std::string& command, const std::string& message) {
    fmt::print(stderr, "velkaro-cli {}: {}\n", command, message);
    std::fflush(stderr);
}

// Tells of every chosen instance the host does not offer; true when there was one.
bool refuseUnmatched(const CliEngine& cli, const std::string& command, const std::string& host,
                     const InstanceOptions& instances) {
    // The lines depend on what the engine found on the host, so this is called only once there is
    // a sample or a finished run.
    const std::vector<std::string> lines = unmatchedChoices(cli, host, instances);
    for (const std::string& line : lines) {
        complain(command, line);
    }
    return !lines.empty();
}

struct SampleOptions {
    std::string host;
    int count = 0;  // 0: until interrupted
    // 0 means not given: runSample then leaves the interval in the settings alone.
    int interval = 0;
    bool average = false;
    std::string source = "auto";
    std::string format = "text";
    InstanceOptions instances;
};

// withCsv only widens the accepted formats; sample, which prints row after row, is the one command
// that passes true.
void addSourceAndFormat(CLI::App& cmd, std::string& source, std::string& format,
                        bool withCsv = false) {
    cmd.add_option("--source", source, "Where counters come from: auto, procfs or pcp")
        ->check(CLI::IsMember({"auto", "procfs", "pcp"}));
    if (withCsv) {
        cmd.add_option("--format", format,
                       "Output: text, json, or csv (a header row, then one row a sample)")
            ->check(CLI::IsMember({"text", "json", "csv"}));
    } else {
        cmd.add_option("--format", format, "Output: text or json")
            ->check(CLI::IsMember({"text", "json"}));
    }
}

// The engine is set up before cli.run, because the first sample must already use the chosen
// instances. Output happens in the onSample callback, and the lambda given to run decides when
// enough has been shown.
int runSample(const Context& context, const SampleOptions& o) {
    CliEngine cli(context, o.source);
    if (o.interval > 0) {
        cli.settings.statistics.queryInterval = static_cast<std::uint32_t>(o.interval);
    }
    // Written whether or not --average was given, so an earlier averageActive has no say here,
    // unlike the interval above.
    cli.settings.statistics.averageActive = o.average ? 1 : 0;
    cli.settings.statistics.top10Active = 0;
    cli.engine->setChosenInstances(o.instances.names());
    // Shared between the sample callback and the stop test; being atomic, these two can be read
    // and written from different threads.
    std::atomic<int> shown{0};
    std::atomic<bool> refused{false};
    cli.view.onSample = [&](const SamplePresentation& p) {
        // The chosen instances are in place before the first sample is presented.
        if (refused || (shown == 0 && refuseUnmatched(cli, "sample", o.host, o.instances))) {
            // Once this is set, later samples print nothing and the stop test turns true. Names
            // are compared only while shown is 0, so the complaint appears once and before any
            // output.
            refused = true;
            return;
        }
        const MonitorSnapshot snap = cli.state.snapshot();
        // The name in the snapshot is preferred; the typed one fills in while that is empty.
        const std::string host = snap.hostName.empty() ? o.host : snap.hostName;
        if (o.format == "json") {
            fmt::print("{}\n", sampleJson(snap, o.average));
        } else if (o.format == "csv") {
            if (shown == 0) {
                fmt::print("{}\n", sampleCsvHeader());
            }
            fmt::print("{}\n", sampleCsvRow(csvTime(cli.clock.wallNow()), snap, o.average));
        } else {
            fmt::print("{}\n", sampleLine(host, snap.hostAddress, p));
        }
        // Without this, output to a pipe or file would sit in the buffer and a reader would see
        // samples late.
        std::fflush(stdout);
        // Counted after the printing, so the stop test cannot reach --count while the last sample
        // is still unprinted.
        ++shown;
    };
    // With --count 3 the test turns true after the third printed sample; with 0 only a refusal
    // makes it true.
    const int rc =
        cli.run(o.host, [&] { return refused.load() || (o.count > 0 && shown.load() >= o.count); });
    // A refusal wins over rc: the names were bad input, whatever run returned.
    return refused ? kBadInput : rc;
}

struct TopOptions {
    std::string host;
    std::string metric = "CPU (%)";
    std::string source = "auto";
    std::string format = "text";
};

// A Top 10 item begins with the text, as the window's box finds its items.
std::string checkMetric(const std::string& text) {
    // Tested first, because an empty text is the beginning of every item and would pass the loop.
    if (text.empty()) {
        return "the metric is empty";
    }
    for (std::string_view item : kTop10Items) {
        // Case does not matter and the first item that fits is enough: "mem" passes because of
        // "Memory (kB)".
        if (startsWithNoCase(item, text)) {
            return "";
        }
    }
    std::string items;
    for (std::string_view item : kTop10Items) {
        items += fmt::format("{}\"{}\"", items.empty() ? "" : ", ", item);
    }
    return fmt::format("no Top 10 item begins with \"{}\" (the items: {})", text, items);
}

// Runs until one sample comes with a Top 10, then reads the list from the engine instead of from
// the callback.
int runTop(const Context& context, const TopOptions& o) {
    CliEngine cli(context, o.source);
    cli.settings.statistics.top10Active = 1;
    cli.settings.statistics.top10MinDis = 0;
    cli.engine->setTop10Choice(o.metric);
    cli.engine->setTop10Only(true);
    std::atomic<int> shown{0};
    cli.view.onSample = [&](const SamplePresentation& p) {
        // Samples without a Top 10 are passed over, so they cannot end the run with nothing to
        // list.
        if (p.withTop10) {
            ++shown;
        }
    };
    const int rc = cli.run(o.host, [&] { return shown.load() >= 1; });
    if (rc != 0) {
        return rc;
    }
    const MonitorSnapshot snap = cli.state.snapshot();
    const std::string host = fmt::format("{} ({})", snap.hostName, snap.hostAddress);
    // The box offers every item but the IO ones, which only hosts with IO counters have.
    const std::string metric = cli.engine->top10Choice();
    // top10Choice gives the item in use. If that does not begin with the requested text, the
    // engine holds a list of another metric, which must not be printed as the answer.
    if (!startsWithNoCase(metric, o.metric)) {
        complain("top", fmt::format("{} has no per-process IO counters, so no \"{}\" list", host,
                                    o.metric));
        return kBadInput;
    }
    const auto rows = cli.engine->lastTop10();
    if (rows.empty()) {
        complain("top", host +
                            " gives no per-process data: its PCP proc agent refuses remote readers "
                            "(run it with -A; see \"Connection Problems\" in the README)");
        return kHostFailed;
    }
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
    InstanceOptions instances;
};

// Unlike sample, this prints nothing from a callback: the texts are kept, the run ends, and only
// then are the names checked and the lines printed.
int runInfo(const Context& context, const InfoOptions& o) {
    CliEngine cli(context, o.source);
    cli.settings.statistics.top10Active = 0;
    cli.engine->setChosenInstances(o.instances.names());
    HostInformationTexts info;
    std::atomic<bool> haveInfo{false};
    cli.view.onHostInformation = [&](const HostInformationTexts& texts) {
        info = texts;
        // Set after the copy, so a true flag means that info is complete.
        haveInfo = true;
    };
    const int rc = cli.run(o.host, [&] { return haveInfo.load(); });
    if (rc != 0) {
        return rc;
    }
    // Checked after the run, when the host's instances are known, and before the first line goes
    // out.
    if (refuseUnmatched(cli, "info", o.host, o.instances)) {
        return kBadInput;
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
    // Without --cpu, watchedInstance gives the box's own selection, or an empty text if there is
    // none.
    fmt::print("Processor:  {}\n",
               shown(watchedInstance(cli, InstanceBox::Processor, o.instances)));
    fmt::print("Disk:       {}\n", shown(watchedInstance(cli, InstanceBox::Disk, o.instances)));
    fmt::print("Network:    {}\n", shown(watchedInstance(cli, InstanceBox::Network, o.instances)));
    return 0;
}

struct InstancesOptions {
    std::string host;
    std::string source = "auto";
    std::string format = "text";
};

// Waits for one sample only as the sign that the instances can be listed; the values in it are
// ignored.
int runInstances(const Context& context, const InstancesOptions& o) {
    CliEngine cli(context, o.source);
    cli.settings.statistics.top10Active = 0;
    std::atomic<bool> sampled{false};
    cli.view.onSample = [&](const SamplePresentation&) { sampled = true; };
    const int rc = cli.run(o.host, [&] { return sampled.load(); });
    if (rc != 0) {
        return rc;
    }
    // A vector of pairs keeps the order of kInstanceBoxes, so cpu, disk and net reach the
    // formatting functions in that order.
    std::vector<std::pair<std::string, std::vector<std::string>>> lists;
    for (InstanceBox box : kInstanceBoxes) {
        lists.emplace_back(optionWord(box), cli.engine->choosableInstances(box));
    }
    if (o.format == "json") {
        fmt::print("{}\n", instancesJson(lists));
    } else {
        fmt::print("{}", instancesText(lists));
    }
    return 0;
}

}  // namespace

void addSampleCommand(CLI::App& app, Context& context) {
    // Held by the callback as well, so the option targets stay alive after this function returns.
    auto options = std::make_shared<SampleOptions>();
    CLI::App* cmd = app.add_subcommand("sample", "Connect to HOST and print each sample");
    addHostArgument(*cmd, options->host, true);
    cmd->add_option("--count", options->count, "Stop after N samples (default: run until ^C)")
        ->check(CLI::Validator(
            [](const std::string& text) {
                // Only negative numbers are refused here. Text that is not a number, such as abc,
                // gives an empty result and is left to CLI11's own conversion to int, which
                // reports it.
                long long n = 0;
                const auto [end, error] =
                    std::from_chars(text.data(), text.data() + text.size(), n);
                return error == std::errc() && n < 0 ? std::string("N is 0 (until ^C) or more")
                                                     : std::string();
            },
            "N"));
    // The limits come from the setting's own entry, so --interval accepts the same range as the
    // setting.
    const SettingRange seconds = settingEntry(SettingId::QueryInterval).range;
    cmd->add_option("--interval", options->interval,
                    fmt::format("Seconds between the two collections of a sample, {} to {}",
                                seconds.low, seconds.high))
        ->check(CLI::Range(static_cast<int>(seconds.low), static_cast<int>(seconds.high)));
    cmd->add_flag("--average", options->average, "Show averages since connecting");
    addSourceAndFormat(*cmd, options->source, options->format, true);
    addInstanceOptions(*cmd, options->instances);
    cmd->callback([&context, options] { context.exitCode = runSample(context, *options); });
}

void addTopCommand(CLI::App& app, Context& context) {
    auto options = std::make_shared<TopOptions>();
    CLI::App* cmd = app.add_subcommand("top", "Print the Top 10 processes of HOST");
    addHostArgument(*cmd, options->host, true);
    // The check runs only on a typed metric; the default in TopOptions does not go through it.
    cmd->add_option("--metric", options->metric,
                    "A Top 10 item such as \"CPU (%)\" or \"Memory (kB)\", or its beginning")
        ->check(CLI::Validator(checkMetric, "ITEM"));
    addSourceAndFormat(*cmd, options->source, options->format);
    cmd->callback([&context, options] { context.exitCode = runTop(context, *options); });
}

void addInfoCommand(CLI::App& app, Context& context) {
    auto options = std::make_shared<InfoOptions>();
    CLI::App* cmd = app.add_subcommand("info", "Print boot time, uptime and system information");
    addHostArgument(*cmd, options->host, true);
    // Written out here because info has one output form, and addSourceAndFormat would add --format
    // too.
    cmd->add_option("--source", options->source, "auto, procfs or pcp")
        ->check(CLI::IsMember({"auto", "procfs", "pcp"}));
    addInstanceOptions(*cmd, options->instances);
    cmd->callback([&context, options] { context.exitCode = runInfo(context, *options); });
}

void addInstancesCommand(CLI::App& app, Context& context) {
    auto options = std::make_shared<InstancesOptions>();
    CLI::App* cmd =
        app.add_subcommand("instances",
                           "List the processors, disks and network interfaces of HOST by the names "
                           "--cpu, --disk and --net take");
    addHostArgument(*cmd, options->host, true);
    addSourceAndFormat(*cmd, options->source, options->format);
    cmd->callback([&context, options] { context.exitCode = runInstances(context, *options); });
}

}  // namespace velkaro::cli
