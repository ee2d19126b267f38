#pragma once

#include <filesystem>

#include "platform/secret/SecretStore.h"

namespace velkaro::secret {

// A secret kept in a file of its own: its first line. As ssh does for keys, the file is
// read only when it is a regular file that belongs to this user and that neither the
// group nor others may access; anything else is refused with the reason. Storing writes
// a new file with mode 0600 beside it and renames it over the old one.
class PasswordFile final : public SecretStore {
public:
    explicit PasswordFile(std::filesystem::path file);

    SecretLookup lookup() override;
    bool store(std::string_view secret, std::string& error) override;
    bool clear(std::string& error) override;
    [[nodiscard]] std::string where() const override;

private:
    std::filesystem::path file_;
};

}  // namespace velkaro::secret
