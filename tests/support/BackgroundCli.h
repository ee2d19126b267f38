#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/BackgroundProcess.h"

namespace velkaro::test {

// velkaro-cli running in the background, its output collected in files of `folder`.
class BackgroundCli {
public:
    BackgroundCli(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::filesystem::path& folder)
        : process_(cliArgv(args), env, folder, "watch") {}

    [[nodiscard]] std::string out() const { return process_.out(); }
    [[nodiscard]] std::string err() const { return process_.err(); }

    // Sends `signal` and waits for the exit; the exit code, or -1 when it did not exit.
    int stop(int signal) { return process_.stop(signal).exitCode; }

private:
    BackgroundProcess process_;
};

}  // namespace velkaro::test
