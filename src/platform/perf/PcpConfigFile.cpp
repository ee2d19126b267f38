#include "platform/perf/PcpConfigFile.h"

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/perf/ProcfsReader.h"

namespace velkaro::perf::pcp {
namespace {

std::string_view withoutQuotes(std::string_view value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\'')) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

std::string configFilePath() {
    if (const char* file = std::getenv("PCP_CONF"); file != nullptr) return file;
    if (const char* dir = std::getenv("PCP_DIR"); dir != nullptr) {
        return std::string(dir) + "/etc/pcp.conf";
    }
    return "/etc/pcp.conf";
}

int loadConfigFile() {
    const std::optional<std::string> text = procfs::readSmallFile(configFilePath());
    if (!text) return -1;
    // The names the environment has, looked up once: a setenv a variable would scan it
    // again for each of the file's fifty-odd names and grow it by one each time.
    std::unordered_set<std::string_view> present;
    std::size_t count = 0;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry, ++count) {
        const std::string_view e(*entry);
        present.insert(e.substr(0, e.find('=')));
    }
    // The new entries, and the tables that hold them, stay to the very end of the process
    // (never destroyed, as the environment points into them; the leak checker sees them
    // held).
    static auto& entries = *new std::deque<std::string>;
    static auto& tables = *new std::deque<std::vector<char*>>;
    std::vector<char*> table(environ, environ + count);
    std::string_view rest(*text);
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        const std::size_t equals = line.find('=');
        // An empty name cannot be a variable; setenv would refuse it anyway.
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos ||
            equals == 0) {
            continue;
        }
        const std::string_view name = line.substr(0, equals);
        if (present.contains(name)) continue;
        std::string& entry = entries.emplace_back(name);
        entry.append(1, '=').append(withoutQuotes(line.substr(equals + 1)));
        present.insert(std::string_view(entry).substr(0, name.size()));
        table.push_back(entry.data());
    }
    const int set = static_cast<int>(table.size() - count);
    if (set > 0) {
        table.push_back(nullptr);
        environ = tables.emplace_back(std::move(table)).data();
    }
    return set;
}

}  // namespace velkaro::perf::pcp
