#pragma once

#include <string>

#include "platform/secret/SecretStore.h"

namespace velkaro::secret {

// A secret kept in the desktop session's secret service (GNOME Keyring, KWallet, ...)
// through libsecret, found by the server and user it belongs to. Without a session bus it
// does not start one: every call fails with the reason.
class SecretService final : public SecretStore {
public:
    SecretService(std::string server, std::string user);

    SecretLookup lookup() override;
    bool store(std::string_view secret, std::string& error) override;
    bool clear(std::string& error) override;
    [[nodiscard]] std::string where() const override;

    // Whether a session bus can be reached without starting one; `why` says why not.
    static bool sessionBusKnown(std::string& why);

private:
    std::string server_;
    std::string user_;
};

}  // namespace velkaro::secret
