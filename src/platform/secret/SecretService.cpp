/*
 * Keeps the SMTP password in the desktop's secret service through libsecret's blocking calls.
 * Looking up, storing and clearing follow the same path: check that a session bus is known, build
 * the attribute table from server and user, make the call, and turn a GError into text. The schema
 * and the two attributes together identify the entry, so all three operations must use the same
 * ones to reach the same password.
 */
#include "platform/secret/SecretService.h"

#include <fmt/format.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>

namespace velkaro::secret {

namespace {

// The attribute names must match the keys that LoginAttributes inserts, and the null name ends the
// list. With SECRET_SCHEMA_NONE the schema's name takes part in the matching too, so renaming it
// or an attribute would leave stored passwords unfindable. It is static so that the returned
// pointer stays valid.
const SecretSchema* smtpSchema() {
    static const SecretSchema schema = {"org.quorvane.Velkaro.SmtpPassword",
                                        SECRET_SCHEMA_NONE,
                                        {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// The attributes that name this login's secret, for the calls that take them as a table
// (the library's forms with a variable argument list cannot be handed on when it is
// opened lazily). The table borrows the texts; it lives no longer than the service.
class LoginAttributes {
public:
    // Created without functions to free keys or values, so the table never tries to free the
    // borrowed texts. The casts only satisfy GLib's untyped pointers.
    LoginAttributes(const std::string& server, const std::string& user)
        : table_(g_hash_table_new(g_str_hash, g_str_equal)) {
        g_hash_table_insert(table_, const_cast<char*>("server"), const_cast<char*>(server.c_str()));
        g_hash_table_insert(table_, const_cast<char*>("user"), const_cast<char*>(user.c_str()));
    }
    ~LoginAttributes() { g_hash_table_unref(table_); }
    // A copy would hold the same table without a reference of its own, and the second destructor
    // would release it again.
    LoginAttributes(const LoginAttributes&) = delete;
    LoginAttributes& operator=(const LoginAttributes&) = delete;

    [[nodiscard]] GHashTable* table() const { return table_; }

private:
    GHashTable* table_;
};

// The GError's text, and the error freed.
std::string taken(GError* error) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "";
    g_clear_error(&error);
    return text.empty() ? "unknown error" : text;
}

}  // namespace

SecretService::SecretService(std::string server, std::string user)
    : server_(std::move(server)), user_(std::move(user)) {}

std::string SecretService::where() const {
    return "the secret service";
}

// Looks only for signs of a bus and does not connect, so a call may still fail after this returns
// true. `why` is written only when the result is false.
bool SecretService::sessionBusKnown(std::string& why) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return true;
    }
    // Where a session started by systemd puts its bus when it names no address.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    // A relative path is ignored. With /run/user/1000 the socket looked for is /run/user/1000/bus;
    // the error_code overload turns a failed check into false instead of an exception.
    if (runtime != nullptr && *runtime == '/' &&
        std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec)) {
        return true;
    }
    why = "no secret service: this session has no D-Bus session bus";
    return false;
}

SecretLookup SecretService::lookup() {
    std::string why;
    if (!sessionBusKnown(why)) {
        return {SecretLookup::Status::Failed, {}, why};
    }
    GError* error = nullptr;
    const LoginAttributes attributes(server_, user_);
    gchar* found = secret_password_lookupv_sync(smtpSchema(), attributes.table(), nullptr, &error);
    // Tested before the null result, because a null pointer comes back both on failure and when no
    // entry matches; only the error tells them apart.
    if (error != nullptr) {
        return {SecretLookup::Status::Failed, {}, "secret service: " + taken(error)};
    }
    if (found == nullptr) {
        return {};
    }
    // The text is copied into the result before libsecret's own buffer is wiped and freed.
    SecretLookup result{SecretLookup::Status::Found, found, {}};
    secret_password_free(found);
    return result;
}

bool SecretService::store(std::string_view secret, std::string& error) {
    if (!sessionBusKnown(error)) {
        return false;
    }
    // The label is for people who browse their keyring; look-ups do not use it.
    const std::string label = fmt::format("Velkaro SMTP password for {} at {}", user_, server_);
    // The library expects a null-terminated string, which a string_view does not promise.
    const std::string text(secret);
    GError* failure = nullptr;
    const LoginAttributes attributes(server_, user_);
    // An entry with the same attributes is updated, so storing again replaces the old password.
    const gboolean ok =
        secret_password_storev_sync(smtpSchema(), attributes.table(), SECRET_COLLECTION_DEFAULT,
                                    label.c_str(), text.c_str(), nullptr, &failure);
    if (!ok || failure != nullptr) {
        error = "secret service: " + taken(failure);
        return false;
    }
    return true;
}

bool SecretService::clear(std::string& error) {
    if (!sessionBusKnown(error)) {
        return false;
    }
    GError* failure = nullptr;
    const LoginAttributes attributes(server_, user_);
    secret_password_clearv_sync(smtpSchema(), attributes.table(), nullptr, &failure);
    // Only the error decides. The call's return value is also false when there was nothing to
    // remove, which counts as success here.
    if (failure != nullptr) {
        error = "secret service: " + taken(failure);
        return false;
    }
    return true;
}

}  // namespace velkaro::secret
