#include "platform/perf/PcpConfigFile.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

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
    std::ifstream in(configFilePath(), std::ios::binary);
    if (!in) return -1;
    int set = 0;
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view text(line);
        const auto equals = text.find('=');
        if (text.empty() || text.front() == '#' || equals == std::string_view::npos) continue;
        const std::string name(text.substr(0, equals));
        // An empty name cannot be a variable; setenv would refuse it anyway.
        if (name.empty() || std::getenv(name.c_str()) != nullptr) continue;
        const std::string value(withoutQuotes(text.substr(equals + 1)));
        if (::setenv(name.c_str(), value.c_str(), 0) == 0) ++set;
    }
    return set;
}

}  // namespace velkaro::perf::pcp
