#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velkaro::test {

// velkaro-cli running in the background, its output collected in files of `folder`.
class BackgroundCli {
public:
    BackgroundCli(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::filesystem::path& folder);
    ~BackgroundCli();
    BackgroundCli(const BackgroundCli&) = delete;
    BackgroundCli& operator=(const BackgroundCli&) = delete;

    [[nodiscard]] std::string out() const;
    [[nodiscard]] std::string err() const;

    // Sends `signal` and waits for the exit; the exit code, or -1 when it did not exit.
    int stop(int signal);

private:
    std::filesystem::path out_;
    std::filesystem::path err_;
    pid_t pid_ = -1;
};

}  // namespace velkaro::test
