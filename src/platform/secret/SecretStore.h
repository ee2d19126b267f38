#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace velkaro::secret {

// What a look-up found.
struct SecretLookup {
    enum class Status { Found, Missing, Failed };
    Status status = Status::Missing;
    std::string secret;  // when Found
    std::string error;   // when Failed: why the store could not be asked, in words
};

// A place that keeps one secret (the SMTP password) outside the settings file. The
// secret never appears in an error text.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual SecretLookup lookup() = 0;
    // False, with `error` set, when the secret could not be stored.
    virtual bool store(std::string_view secret, std::string& error) = 0;
    // Removes the secret; removing one that is not there succeeds.
    virtual bool clear(std::string& error) = 0;
    // Where the secret is kept, for messages: "the password file /home/op/.smtp".
    [[nodiscard]] virtual std::string where() const = 0;
};

// Where the SMTP password of `user` at `host` is kept: in `passwordFile` when one is
// named, otherwise in the session's secret service.
std::unique_ptr<SecretStore> smtpPasswordStore(const std::string& passwordFile,
                                               const std::string& host, const std::string& user);

}  // namespace velkaro::secret
