#pragma once

// Starts tests/integration/mail_smtp_sink.py (a real aiosmtpd server on a free loopback
// port), or another server script that stores messages the same way, for the life of the
// object, and reads stored messages back through Python's MIME parser
// (mail_mime_reader.py).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/Subprocess.h"
#include "support/TempDir.h"

namespace velkaro::test {

inline const char* kPython = "/usr/bin/python3";

inline std::string integrationScript(const std::string& name) {
    return std::string(VELKARO_SOURCE_DIR) + "/tests/integration/" + name;
}

class SmtpSink {
public:
    // `script` is run as: script STOREDIR ARGS...
    explicit SmtpSink(const std::string& scriptName = "mail_smtp_sink.py",
                      const std::vector<std::string>& args = {}) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        // Everything the child needs is made before fork: it only execs.
        std::vector<std::string> argv{kPython, integrationScript(scriptName),
                                      store_.path().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (std::string& a : argv) pointers.push_back(a.data());
        pointers.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execv(kPython, pointers.data());
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
        ::close(out[0]);
        port_ = line.empty() ? 0 : std::stoi(line);
    }
    ~SmtpSink() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] const std::filesystem::path& folder() const { return store_.path(); }
    [[nodiscard]] std::filesystem::path message(int index) const {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.eml", index);
        return store_ / name;
    }
    [[nodiscard]] int stored() const {
        int n = 0;
        while (std::filesystem::exists(message(n))) ++n;
        return n;
    }
    [[nodiscard]] nlohmann::json envelope(int index) const {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.json", index);
        return nlohmann::json::parse(readFile(store_ / name));
    }

private:
    TempDir store_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// What Python's MIME parser reads from a stored message (see mail_mime_reader.py).
inline nlohmann::json readWithPythonEmail(const std::filesystem::path& file) {
    const ProcessResult r =
        runProcess({kPython, integrationScript("mail_mime_reader.py"), file.string()});
    return nlohmann::json::parse(r.out, nullptr, false);
}

}  // namespace velkaro::test
