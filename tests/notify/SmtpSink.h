#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

namespace velkaro::test {

// A real SMTP server (aiosmtpd) on a free loopback port, started for one test. Each message
// it accepts is read back by Python's own e-mail parser and kept as JSON (mail_from,
// rcpt_tos, subject, from, to, body).
class SmtpSink {
public:
    // Recipients in `rejected` are refused at RCPT TO with 550.
    explicit SmtpSink(const std::vector<std::string>& rejected = {}) {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        const std::string script = std::string(VELKARO_SOURCE_DIR) + "/tests/notify/smtp_sink.py";
        const std::string folder = folder_.path().string();
        std::vector<std::string> args = {"/usr/bin/python3", script, folder};
        for (const std::string& address : rejected) {
            args.push_back("--reject");
            args.push_back(address);
        }
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        close(out[0]);
        port_ = line.empty() ? 0 : std::stoi(line);
    }

    ~SmtpSink() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }

    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    // 0 when the server did not start.
    [[nodiscard]] int port() const { return port_; }

    // The messages received so far, in order of arrival.
    [[nodiscard]] std::vector<nlohmann::json> messages() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            if (entry.path().extension() == ".json") {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        std::vector<nlohmann::json> result;
        for (const auto& file : files) {
            std::ifstream in(file);
            result.push_back(nlohmann::json::parse(in));
        }
        return result;
    }

    // Waits in real time (bounded) for a message from another process to arrive.
    bool waitForMessages(std::size_t count, std::chrono::seconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (messages().size() < count) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

private:
    TempDir folder_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace velkaro::test
