/*
 * Takes counter paths apart and puts them together, and looks up English names in the shared
 * table. `splitCounterPath` does the parsing, with views into the caller's text that must not
 * outlive it; `parseCounterPath` copies its result into strings. `counterPathMachine` reads just
 * the start of a path.
 */
#include "platform/perf/CounterPath.h"

#include <cctype>

#include "platform/perf/CounterNames.h"

namespace velkaro::perf {

std::optional<std::uint32_t> indexOfEnglishName(std::string_view name) {
    // Asked for every counter a query adds: the length rules out most names at once.
    for (const CounterName& c : kCounterNames) {
        if (c.name.size() == name.size() && equalNoCase(c.name, name)) return c.index;
    }
    return std::nullopt;
}

std::string CounterPath::text() const {
    std::string out;
    if (!machine.empty()) out = "\\\\" + machine;
    out += "\\" + object;
    // The flag decides, not the text: an empty instance still gets its "()" and parses back the
    // same.
    if (hasInstance) out += "(" + instance + ")";
    out += "\\" + counter;
    return out;
}

std::optional<CounterPathView> splitCounterPath(std::string_view path) {
    CounterPathView p;
    std::string_view rest = path;
    if (rest.starts_with("\\\\")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('\\');
        if (slash == std::string_view::npos) return std::nullopt;
        p.machine = rest.substr(0, slash);
        // The backslash stays, so that paths with and without a machine meet the same check below.
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('\\')) return std::nullopt;
    rest.remove_prefix(1);

    // A plain walk: find_first_of tests every character against its set in a call.
    std::size_t objectEnd = 0;
    while (objectEnd < rest.size() && rest[objectEnd] != '(' && rest[objectEnd] != '\\') {
        ++objectEnd;
    }
    if (objectEnd == rest.size() || objectEnd == 0) return std::nullopt;
    p.object = rest.substr(0, objectEnd);
    if (rest[objectEnd] == '(') {
        // The instance ends at the last ")\" (an instance may hold either character).
        std::size_t close = rest.size() - 1;
        while (close > objectEnd && !(rest[close - 1] == ')' && rest[close] == '\\')) --close;
        // No ")\" follows the bracket, so the instance never ends.
        if (close <= objectEnd) return std::nullopt;
        // Back from the backslash to the ")". In "Process(a)\X" the bracket is at 7 and `close`
        // goes from 10 to 9: the instance is the one character at 8, and dropping 11 leaves "X".
        --close;
        p.hasInstance = true;
        p.instance = rest.substr(objectEnd + 1, close - objectEnd - 1);
        rest.remove_prefix(close + 2);
    } else {
        rest.remove_prefix(objectEnd + 1);
    }
    if (rest.empty()) return std::nullopt;
    // All that remains, further backslashes included.
    p.counter = rest;
    return p;
}

// Looser than the full parse: "\\m\" gives "m" here, though it has no object or counter.
std::optional<std::string_view> counterPathMachine(std::string_view path) {
    if (!path.starts_with('\\')) return std::nullopt;
    if (!path.starts_with("\\\\")) return std::string_view();
    path.remove_prefix(2);
    const std::size_t slash = path.find('\\');
    if (slash == std::string_view::npos) return std::nullopt;
    return path.substr(0, slash);
}

std::optional<CounterPath> parseCounterPath(std::string_view path) {
    const std::optional<CounterPathView> v = splitCounterPath(path);
    if (!v) return std::nullopt;
    return CounterPath{std::string(v->machine), std::string(v->object), std::string(v->instance),
                       v->hasInstance, std::string(v->counter)};
}

}  // namespace velkaro::perf
