#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velkaro::test {

// A program running beside the test, its standard output and error going to files of
// `folder`; killed (SIGKILL) and reaped when the object goes, unless it was stopped.
class BackgroundProcess {
public:
    // `argv[0]` is a path; `env` entries ("NAME=value") are added to the inherited ones
    // and take their place.
    BackgroundProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::filesystem::path& folder, const std::string& name = "process");
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    [[nodiscard]] bool started() const { return pid_ > 0; }
    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] std::string out() const;
    [[nodiscard]] std::string err() const;

    struct Ended {
        int exitCode = -1;  // -1: it did not exit normally (killed, or still running)
        std::chrono::milliseconds after{0};  // from the signal to the end
    };
    // Sends `signal` and waits for the end, at most `limit`; a process still running then
    // is killed and reported with exit code -1.
    Ended stop(int signal, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Waits for the end without a signal, at most `limit`.
    Ended wait(std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    pid_t pid_ = -1;
    std::filesystem::path out_;
    std::filesystem::path err_;
};

// velkaro-cli of this build in the background.
std::vector<std::string> cliArgv(const std::vector<std::string>& args);

}  // namespace velkaro::test
