/*
 * Runs velkaro-cli as a child process with its output going to two files, which can be read while
 * it runs or after it ends. The process id is the shared state: positive while a child still has
 * to be reaped, -1 otherwise. Stopping and destruction both depend on it, so a child is waited for
 * once.
 */
#include "support/BackgroundCli.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

extern char** environ;

namespace velkaro::test {

BackgroundCli::BackgroundCli(const std::vector<std::string>& args,
                             const std::vector<std::string>& env,
                             const std::filesystem::path& folder)
    : out_(folder / "watch.out"), err_(folder / "watch.err") {
    // The path doubles as argv[0], which is also what posix_spawn is given to run.
    std::vector<std::string> argv{VELKARO_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        environment.emplace_back(*e);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> argp;
    // These pointers lead into the strings themselves, so the strings must not change until
    // posix_spawn has returned.
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

BackgroundCli::~BackgroundCli() {
    // After stop the id is -1, so no signal goes to a process that has since been given the same
    // number.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string BackgroundCli::out() const {
    return std::filesystem::exists(out_) ? readFile(out_) : "";
}

std::string BackgroundCli::err() const {
    return std::filesystem::exists(err_) ? readFile(err_) : "";
}

int BackgroundCli::stop(int signal) {
    if (pid_ <= 0) {
        return -1;
    }
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // Exit code 3 gives 3; a death by signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace velkaro::test
