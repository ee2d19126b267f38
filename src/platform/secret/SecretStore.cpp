/*
 * Chooses where the SMTP password lives: a non-empty file path wins, and host and user matter only
 * without one, as the secret service's search attributes.
 */
#include "platform/secret/SecretStore.h"

#include "platform/secret/PasswordFile.h"
#include "platform/secret/SecretService.h"

namespace velkaro::secret {

std::unique_ptr<SecretStore> smtpPasswordStore(const std::string& passwordFile,
                                               const std::string& host, const std::string& user) {
    if (!passwordFile.empty()) {
        return std::make_unique<PasswordFile>(passwordFile);
    }
    return std::make_unique<SecretService>(host, user);
}

}  // namespace velkaro::secret
