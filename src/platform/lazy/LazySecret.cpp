// libsecret and the part of GLib that its calls need, opened when the secret service is
// first asked for the SMTP password: the functions of them that the program calls.
#include <libsecret/secret.h>

#include "platform/lazy/LazyLibrary.h"

namespace {
velkaro::lazy::LazyLibrary libsecret("libsecret-1.so.0");
velkaro::lazy::LazyLibrary libglib("libglib-2.0.so.0");
}  // namespace

VELKARO_LAZY_FORWARD(libsecret, gchar*, secret_password_lookupv_sync,
                     (const SecretSchema* schema, GHashTable* attributes, GCancellable* cancellable,
                      GError** error),
                     (schema, attributes, cancellable, error))
VELKARO_LAZY_FORWARD(libsecret, gboolean, secret_password_storev_sync,
                     (const SecretSchema* schema, GHashTable* attributes, const gchar* collection,
                      const gchar* label, const gchar* password, GCancellable* cancellable,
                      GError** error),
                     (schema, attributes, collection, label, password, cancellable, error))
VELKARO_LAZY_FORWARD(libsecret, gboolean, secret_password_clearv_sync,
                     (const SecretSchema* schema, GHashTable* attributes, GCancellable* cancellable,
                      GError** error),
                     (schema, attributes, cancellable, error))
VELKARO_LAZY_FORWARD(libsecret, void, secret_password_free, (gchar * password), (password))

VELKARO_LAZY_FORWARD(libglib, GHashTable*, g_hash_table_new, (GHashFunc hash, GEqualFunc equal),
                     (hash, equal))
VELKARO_LAZY_FORWARD(libglib, gboolean, g_hash_table_insert,
                     (GHashTable * table, gpointer key, gpointer value), (table, key, value))
VELKARO_LAZY_FORWARD(libglib, void, g_hash_table_unref, (GHashTable * table), (table))
VELKARO_LAZY_FORWARD(libglib, guint, g_str_hash, (gconstpointer text), (text))
VELKARO_LAZY_FORWARD(libglib, void, g_clear_error, (GError * *error), (error))

// GLib's header also makes g_str_equal a macro; the table needs the function.
extern "C" VELKARO_LAZY_HIDDEN gboolean(g_str_equal)(gconstpointer a, gconstpointer b) {
    static const auto real =
        libglib.resolve<gboolean (*)(gconstpointer, gconstpointer)>("g_str_equal");
    return real(a, b);
}
