// velkaro-cli log: the event log as the viewer shows it, newest entry first, or the
// summary of its "Information" group.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "base/AppSettings.h"
#include "cli/Commands.h"
#include "platform/registry/RegistryStore.h"
#include "records/LogReader.h"
#include "records/LogTexts.h"

namespace velkaro::cli {
namespace {

// One exit code serves both a log that is switched off and a log with nothing in it; the message
// tells them apart.
constexpr int kNothingToShow = 1;

struct LogOptions {
    bool summary = false;
    std::string format = "text";
};

void complain(std::string_view message) {
    fmt::print(stderr, "velkaro-cli log: {}\n", message);
}

// A missing time becomes JSON null, so its key stays in the output. A present one becomes an
// object whose local field is padded with zeros: month 3 and hour 7 come out as 03 and 07.
nlohmann::json momentJson(const std::optional<LogTime>& time) {
    if (!time) {
        return nullptr;
    }
    return {{"date", logDateText(*time)},
            {"time", logTimeText(*time)},
            {"local", fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}", time->year,
                                  time->month, time->day, time->hour, time->minute, time->second)},
            {"epoch", time->epoch}};
}

std::string jsonText(const nlohmann::json& json) {
    // A message may hold bytes that are not UTF-8: they are shown as replacement characters.
    return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

void printSummary(const LogSummary& summary, bool json) {
    if (!json) {
        for (const LogSummaryLine& line : summaryLines(summary)) {
            // Labels are padded to 16 columns so that the texts line up; a longer label is not
            // cut.
            fmt::print("{:<16}{}\n", line.label, line.text);
        }
        return;
    }
    const nlohmann::json out = {
        {"firstEntry", momentJson(summary.first)},
        {"lastEntry", momentJson(summary.last)},
        {"entries", summary.entries},
        {"sizeKb", summary.fileSize / 1024},
        {"lastProblem", momentJson(summary.lastProblem)},
        {"lastCondition", momentJson(summary.lastCondition)},
        {"lastAction", momentJson(summary.lastAction)},
    };
    fmt::print("{}\n", jsonText(out));
}

// Text goes out entry by entry, while JSON is gathered into one array and printed after the loop,
// so that the output is a single document.
void printEntries(const LogContents& contents, bool json) {
    nlohmann::json out = nlohmann::json::array();
    for (const LogEntry& entry : listedNewestFirst(contents)) {
        if (json) {
            // An entry's time is not optional, so momentJson gives an object here and never null,
            // and type and message can be added to it.
            nlohmann::json item = momentJson(entry.time);
            item["type"] = typeText(entry);
            item["message"] = entry.message;
            out.push_back(std::move(item));
        } else {
            fmt::print("{} {} {:<11} {}\n", logDateText(entry.time), logTimeText(entry.time),
                       typeText(entry), entry.message);
        }
    }
    if (json) {
        fmt::print("{}\n", jsonText(out));
    }
}

// Checks in order that logging is switched on and that the file has entries, and prints only then.
// Both refusals go to standard error, so standard output stays empty.
int runLog(const Context& context, const LogOptions& options) {
    RegistryStore store(RegistryStore::chooseFolder(context.configDir));
    store.setReadOnly(true);
    AppSettings settings;
    settings.load(store);
    if (settings.logFile.logActive.load() == 0) {
        complain("The log has not been activated in the settings");
        return kNothingToShow;
    }
    const auto contents = readLogFile(settings.logFile.logFilename.get());
    // The optional is tested first, because without a value there is no summary to look at. No
    // contents and no entries give the same message.
    if (!contents || contents->summary.entries == 0) {
        complain("The log file has no entries");
        return kNothingToShow;
    }
    if (options.summary) {
        printSummary(contents->summary, options.format == "json");
    } else {
        printEntries(*contents, options.format == "json");
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

void addLogCommand(CLI::App& app, Context& context) {
    // The options live in a shared pointer that the callback copies, because CLI11 fills them and
    // runs the callback after this function has returned. The context is held by reference and
    // must outlive the parse.
    auto options = std::make_shared<LogOptions>();
    CLI::App* cmd = app.add_subcommand(
        "log", "Print the event log newest entry first, as the log viewer lists it");
    cmd->add_flag("--summary", options->summary,
                  "Print the summary instead: first and last entry, entries and size, the "
                  "last problem, condition and action");
    cmd->add_option("--format", options->format, "Output: text or json")
        ->check(CLI::IsMember({"text", "json"}));
    cmd->callback([&context, options] { context.exitCode = runLog(context, *options); });
}

}  // namespace velkaro::cli
