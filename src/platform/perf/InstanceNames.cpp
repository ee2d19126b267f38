#include "platform/perf/InstanceNames.h"

#include <algorithm>
#include <charconv>
#include <memory_resource>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace velkaro::perf::instance_names {

namespace {
constexpr const char* kLoopback = "lo";
constexpr const char* kLoopbackName = "lo (Loopback)";
}  // namespace

std::vector<std::string> processNames(const std::vector<std::string>& commands) {
    // A name a process chose is never given to another, so that no process can take the
    // place of a second one of the same name (a process called "x#1" beside two "x").
    // Called for every process of a listing: the sets hold views of `commands` and `out`,
    // whose strings stay where they are (`out` is reserved up front).
    // A numbered name can only clash with a chosen one that holds a '#'; without any, the
    // set of chosen names is not needed.
    const bool anyNumbered =
        std::any_of(commands.begin(), commands.end(),
                    [](const std::string& c) { return c.find('#') != std::string::npos; });
    // The sets last for this call only: their nodes come from one arena, freed at once.
    std::pmr::monotonic_buffer_resource arena;
    std::pmr::unordered_set<std::string_view> chosen(&arena);
    if (anyNumbered) chosen.insert(commands.begin(), commands.end());
    std::pmr::unordered_set<std::string_view> given(&arena);
    given.reserve(commands.size());
    std::pmr::unordered_map<std::string_view, int> lastNumber(&arena);
    std::vector<std::string> out;
    out.reserve(commands.size());
    for (const std::string& c : commands) {
        if (given.insert(c).second) {
            out.push_back(c);
            continue;
        }
        int& n = lastNumber[c];
        for (;;) {
            // "name#n", written in place: most names of a crowded machine are repeats.
            std::string& name = out.emplace_back(c);
            name.push_back('#');
            char digits[12];
            name.append(digits, std::to_chars(digits, digits + sizeof digits, ++n).ptr);
            if (!chosen.contains(name) && given.insert(name).second) break;
            out.pop_back();
        }
    }
    return out;
}

std::vector<std::string> diskNames(std::vector<std::string> devices) {
    std::sort(devices.begin(), devices.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::vector<std::string> out;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        out.push_back(std::to_string(i) + " " + devices[i]);
    }
    return out;
}

std::string deviceOfDisk(const std::string& instance) {
    const std::size_t space = instance.find(' ');
    if (space == std::string::npos || space == 0) return instance;
    for (std::size_t i = 0; i < space; ++i) {
        if (instance[i] < '0' || instance[i] > '9') return instance;
    }
    return instance.substr(space + 1);
}

std::vector<std::string> interfaceNames(const std::vector<std::pair<std::string, bool>>& ifaces) {
    std::vector<std::string> up, down;
    bool loopback = false;
    for (const auto& [name, isUp] : ifaces) {
        if (name == kLoopback) {
            loopback = true;
        } else {
            (isUp ? up : down).push_back(name);
        }
    }
    up.insert(up.end(), down.begin(), down.end());
    if (loopback) up.emplace_back(kLoopbackName);
    return up;
}

std::string kernelInterface(const std::string& instance) {
    return instance == kLoopbackName ? kLoopback : instance;
}

}  // namespace velkaro::perf::instance_names
