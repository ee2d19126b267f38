#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velkaro::test {

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// This process's environment with the entries of `env` ("NAME=value") put in, each in
// place of an inherited one of its name.
std::vector<std::string> environmentWith(const std::vector<std::string>& env);

// Runs `argv` (argv[0] a path) with the extra environment entries `env` ("NAME=value"),
// waits for it and collects its standard output and error.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& env = {});

// velkaro-cli of this build.
ProcessResult runCli(const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {});

}  // namespace velkaro::test
