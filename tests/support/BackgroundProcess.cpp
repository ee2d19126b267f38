/*
 * Starts a program with posix_spawn, its output going to two files, and ends it within a time
 * limit. The constructor builds the argument and environment arrays and stores the process id;
 * stop sends a signal and leaves the rest to wait, which reaps the child and sets the id to -1. A
 * positive id therefore means a child still to be reaped, and the destructor acts only on that.
 */
#include "support/BackgroundProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "support/TempDir.h"

extern char** environ;

namespace velkaro::test {

namespace {

// "PATH=/bin" gives "PATH"; an entry without '=' is returned whole.
std::string nameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// An inherited entry is kept only when no given entry has its name: with {"LANG=C"}, an inherited
// LANG is dropped and PATH stays. This way the child does not see two values for a given name.
std::vector<std::string> environmentWith(const std::vector<std::string>& env) {
    std::vector<std::string> out(env.begin(), env.end());
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        if (std::none_of(env.begin(), env.end(),
                         [&](const std::string& x) { return nameOf(x) == nameOf(entry); })) {
            out.push_back(entry);
        }
    }
    return out;
}

// The pointers lead into `texts`, which must outlive them unchanged. The closing null marks the
// end of the array for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& env,
                                     const std::filesystem::path& folder, const std::string& name)
    : out_(folder / (name + ".out")), err_(folder / (name + ".err")) {
    // A copy, since posix_spawn takes pointers to non-const characters.
    std::vector<std::string> args = argv;
    std::vector<std::string> environment = environmentWith(env);
    std::vector<char*> argp = pointers(args);
    std::vector<char*> envp = pointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its input gets end of file at once instead of sharing the test's own
    // input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn returns an error number and may leave the id unspecified, so a failure sets it
    // to -1 for started() and the later checks.
    if (posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

BackgroundProcess::~BackgroundProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string BackgroundProcess::out() const {
    return std::filesystem::exists(out_) ? readFile(out_) : "";
}

std::string BackgroundProcess::err() const {
    return std::filesystem::exists(err_) ? readFile(err_) : "";
}

BackgroundProcess::Ended BackgroundProcess::stop(int signal, std::chrono::milliseconds limit) {
    if (pid_ <= 0) return {};
    ::kill(pid_, signal);
    return wait(limit);
}

BackgroundProcess::Ended BackgroundProcess::wait(std::chrono::milliseconds limit) {
    Ended ended;
    if (pid_ <= 0) return ended;
    const auto start = std::chrono::steady_clock::now();
    // The process's descriptor becomes readable when it ends.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    pollfd end{pidfd, POLLIN, 0};
    // Only a result of 1 means the process ended. A timeout, a poll error or a missing descriptor
    // all count as not ended in time.
    const bool endedInTime = pidfd >= 0 && ::poll(&end, 1, static_cast<int>(limit.count())) == 1;
    if (pidfd >= 0) ::close(pidfd);
    // Taken before the kill and the reaping, so their time is not counted.
    ended.after = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    // The waitpid below has no limit of its own; without this kill it could block for as long as
    // the process runs.
    if (!endedInTime) ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // A process killed for overrunning, or ended by a signal, keeps the default of -1.
    if (endedInTime && WIFEXITED(status)) ended.exitCode = WEXITSTATUS(status);
    return ended;
}

std::vector<std::string> cliArgv(const std::vector<std::string>& args) {
    std::vector<std::string> argv{VELKARO_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace velkaro::test
