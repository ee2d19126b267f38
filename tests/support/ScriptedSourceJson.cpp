// Loading scripted hosts from a JSON file. The form:
//
// { "hosts": { "10.0.0.5": {
//     "standard": true,                                   // start from ScriptedHost::standard()
//     "objects":  { "Processor": ["0", "1", "_Total"], "System": [] },
//     "counters": { "Processor(_Total)\\% Processor Time": [10, 20, 30],
//                   "Process(*)\\Working Set": [4096], "System\\Processes": [57] },
//     "missing":  ["System\\Processes"],
//     "names":    { "238": "Prozessor" },
//     "fail":     { "connect": true, "openQuery": -1073738819, "collectFrom": 5,
//                   "formatted": ["Memory\\Committed Bytes"], "enumFrom": { "Process": 3 } },
//     "registry": { "HARDWARE\\DESCRIPTION\\System": { "SystemBiosDate": "12/03/01" } }
//                 // or false: the host's registry cannot be reached
// } } }
//
// A failure given as true uses the default status; a number is the status itself.
// Registry values that are numbers are DWORDs, texts are strings.

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/perf/HostRegistry.h"
#include "support/ScriptedSource.h"

namespace velkaro::perf {

namespace {

using nlohmann::json;

// Specs in the file have no leading backslash, so it is put in front before parsing:
// "System\Processes" is parsed as "\System\Processes". A text that does not parse throws, and
// loadJson turns the exception into its error text.
CounterPath counterSpec(const std::string& spec) {
    if (std::optional<CounterPath> p = parseCounterPath("\\" + spec)) return *p;
    throw std::invalid_argument("not a counter: " + spec);
}

// Calls `apply` with no status for true and with the number for a number. For false it does not
// call it at all, so "connect": false leaves the host as if the entry were absent.
template <typename F>
void withStatus(const json& v, F&& apply) {
    if (v.is_boolean()) {
        if (v.get<bool>()) apply(std::nullopt);
    } else {
        apply(std::optional<Status>(v.get<Status>()));
    }
}

// "standard" is applied first, so that the file's own entries are put on top of the prepared host
// and not underneath it. Each section is optional, and an absent one changes nothing.
void loadHost(ScriptedHost& h, const json& j) {
    if (j.value("standard", false)) h.standard();
    if (auto it = j.find("objects"); it != j.end()) {
        for (const auto& [name, list] : it->items()) {
            h.object(name, list.get<std::vector<std::string>>());
        }
    }
    if (auto it = j.find("counters"); it != j.end()) {
        for (const auto& [spec, values] : it->items()) {
            const CounterPath p = counterSpec(spec);
            // A single number may stand in place of a list: 57 becomes the sequence {57}.
            std::vector<std::int64_t> seq =
                values.is_array() ? values.get<std::vector<std::int64_t>>()
                                  : std::vector<std::int64_t>{values.get<std::int64_t>()};
            h.counter(p.object, p.instance, p.counter, std::move(seq));
        }
    }
    if (auto it = j.find("missing"); it != j.end()) {
        // The instance of the spec is parsed but not passed on: a counter is missing for its whole
        // object.
        for (const std::string& spec : it->get<std::vector<std::string>>()) {
            const CounterPath p = counterSpec(spec);
            h.missingCounter(p.object, p.counter);
        }
    }
    if (auto it = j.find("names"); it != j.end()) {
        for (const auto& [index, name] : it->items()) {
            // JSON keys are texts, so the index is converted here: "238" gives 238. A key that
            // does not start with a number makes stoul throw, which fails the load.
            h.name(static_cast<std::uint32_t>(std::stoul(index)), name.get<std::string>());
        }
    }
    if (auto it = j.find("fail"); it != j.end()) {
        const json& f = *it;
        if (f.contains("connect")) {
            withStatus(f["connect"],
                       [&](std::optional<Status> s) { s ? h.failConnect(*s) : h.failConnect(); });
        }
        if (f.contains("openQuery")) {
            withStatus(f["openQuery"], [&](std::optional<Status> s) {
                s ? h.failOpenQuery(*s) : h.failOpenQuery();
            });
        }
        // Unlike the two entries above, this number is no status; it goes to failCollectFrom as it
        // is. The numbers under "enumFrom" are likewise passed on unchanged.
        if (f.contains("collectFrom")) h.failCollectFrom(f["collectFrom"].get<int>());
        if (f.contains("formatted")) {
            for (const std::string& spec : f["formatted"].get<std::vector<std::string>>()) {
                const CounterPath p = counterSpec(spec);
                h.failFormatted(p.object, p.instance, p.counter);
            }
        }
        if (f.contains("enumFrom")) {
            for (const auto& [object, n] : f["enumFrom"].items())
                h.failEnumFrom(object, n.get<int>());
        }
    }
    if (auto it = j.find("registry"); it != j.end()) {
        // Only false has an effect; true is the same as leaving "registry" out.
        if (it->is_boolean()) {
            if (!it->get<bool>()) h.registryUnreachable();
        } else {
            for (const auto& [path, values] : it->items()) {
                RegistryValues out;
                for (const auto& [name, v] : values.items()) {
                    out[name] = v.is_number() ? host_registry::dwordValue(v.get<std::uint32_t>())
                                              : host_registry::stringValue(v.get<std::string>());
                }
                // Runs for an empty object too, so a key can be scripted that exists without
                // values.
                h.registryKey(path, std::move(out));
            }
        }
    }
}

}  // namespace

// Parse errors, wrong types and bad specs all arrive here as exceptions and become false plus a
// text; `error` is not touched on success. Hosts loaded before the failing entry keep what they
// were given.
bool ScriptedSource::loadJson(const std::string& text, std::string& error) {
    try {
        const json doc = json::parse(text);
        const json& hosts = doc.at("hosts");
        // items() also walks arrays, with the positions as keys, so without this check a list
        // would create hosts named "0", "1" and so on.
        if (!hosts.is_object()) throw std::invalid_argument("\"hosts\" is not an object");
        for (const auto& [machine, spec] : hosts.items()) loadHost(host(machine), spec);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// Only a file that cannot be opened is reported here, with its path. An empty file opens and then
// fails in the parser.
bool ScriptedSource::loadJsonFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return loadJson(text.str(), error);
}

}  // namespace velkaro::perf
