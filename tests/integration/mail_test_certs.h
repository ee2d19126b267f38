#pragma once

// The throw-away authorities and certificates of mail_test_certs.sh, and the secure
// aiosmtpd server of mail_secure_sink.py that uses them.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "integration/mail_smtp_sink.h"
#include "support/Subprocess.h"
#include "support/TempDir.h"

namespace velkaro::test {

inline constexpr const char* kSecureUser = "op";
inline constexpr const char* kSecurePassword = "Correct horse 7";

// The authorities and certificates of mail_test_certs.sh, made once for all tests.
class TestCertificates {
public:
    TestCertificates() {
        const auto r = runProcess(
            {"/bin/bash", integrationScript("mail_test_certs.sh"), dir_.path().string()});
        made_ = r.exitCode == 0;
        error_ = r.err;
    }
    [[nodiscard]] bool made() const { return made_; }
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] std::string file(const std::string& name) const { return (dir_ / name).string(); }

private:
    TempDir dir_;
    bool made_ = false;
    std::string error_;
};

// A secure server of mail_secure_sink.py with one of the certificates, `mode` and `flag` as
// the script takes them; the login it accepts is kSecureUser with kSecurePassword.
inline std::unique_ptr<SmtpSink> secureServer(const TestCertificates& certs, const char* mode,
                                              const char* certificate, const char* flag = nullptr) {
    std::vector<std::string> args{mode, certs.file(std::string(certificate) + ".pem"),
                                  certs.file(std::string(certificate) + ".key"), kSecureUser,
                                  kSecurePassword};
    if (flag != nullptr) args.emplace_back(flag);
    return std::make_unique<SmtpSink>("mail_secure_sink.py", args);
}

// The AUTH commands the server received, one per line; empty when none came.
inline std::string authLog(const SmtpSink& server) {
    const std::filesystem::path log = server.folder() / "auth.log";
    return std::filesystem::exists(log) ? readFile(log) : std::string();
}

}  // namespace velkaro::test
