/*
 * Runs a program as a child process and gathers its exit code and everything it writes. The
 * environment is merged first, then the child is forked with its standard output and error led
 * into two pipes. The parent drains both pipes until they close and only then waits for the child.
 * runCli is the same path with the built command line program put in front of the arguments.
 */
#include "support/Subprocess.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>

extern char** environ;

namespace velkaro::test {

std::vector<std::string> environmentWith(const std::vector<std::string>& env) {
    // An entry of `env` replaces the inherited one of the same name (getenv takes the
    // first it finds, so a duplicate would not override it).
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    // The caller's entries come first, then the inherited ones that none of them names: with
    // {"LANG=C"} an inherited LANG is dropped and PATH stays.
    std::vector<std::string> environment(env.begin(), env.end());
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const bool overridden = std::any_of(env.begin(), env.end(), [&](const std::string& x) {
            return nameOf(x) == nameOf(entry);
        });
        if (!overridden) {
            environment.push_back(entry);
        }
    }
    return environment;
}

ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& env) {
    ProcessResult result;
    int outPipe[2];
    int errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) {
        return result;
    }
    // `envp` and `args` only point into these strings, which must therefore live until execve. All
    // of it is built before the fork, leaving the child nothing but system calls.
    const std::vector<std::string> environment = environmentWith(env);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // Both pipes are polled together, since a child blocked on a full error pipe would never
    // finish its output. The parent has closed its write ends; otherwise the end of file would
    // never come.
    std::array<pollfd, 2> fds{{{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            break;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // Any event counts, not just POLLIN: a pipe closed by the child may report only
            // POLLHUP, and the read then returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            std::array<char, 4096> buffer{};
            const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the finished pipe drops out while the other
                // goes on.
                fds[i].fd = -1;
                --open;
            } else {
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(n));
            }
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal gives -1; one whose execve failed gives 127.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ProcessResult runCli(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> argv{VELKARO_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, env);
}

}  // namespace velkaro::test
