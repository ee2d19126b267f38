// OpenSSL (libssl and libcrypto), opened when the first TLS session starts (SMTP with
// STARTTLS or TLS): the functions of it that the program calls. The header's macros
// (SSL_set_tlsext_host_name, SSL_CTX_set_min_proto_version, BIO_set_retry_read...) come
// down to SSL_ctrl, SSL_CTX_ctrl and the BIO flag functions below.
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "platform/lazy/LazyLibrary.h"

namespace {
// Holds the session side: contexts, handshake, reading and writing. The suffix 3 is the binary
// interface of OpenSSL 3, which the headers used for the build must match, because the rows below
// take their types and constants from those headers.
velkaro::lazy::LazyLibrary libssl("libssl.so.3");
// Must stay at the same major version as libssl, which itself depends on libcrypto, because
// objects cross between the two: the BIO from BIO_new goes to SSL_set_bio, and the
// X509_VERIFY_PARAM from SSL_get0_param goes to X509_VERIFY_PARAM_set1_host. The error queue is
// shared too: a failed SSL call leaves its reasons where ERR_get_error reads them.
velkaro::lazy::LazyLibrary libcrypto("libcrypto.so.3");
}  // namespace

// For functions that libssl exports. The row for SSL_get_error has a parameter called result, like
// the macro's own first parameter; the two do not mix, as text put in for a macro parameter is not
// substituted a second time.
#define SSL_CALL(result, name, parameters, arguments) \
    VELKARO_LAZY_FORWARD(libssl, result, name, parameters, arguments)
// For functions that libcrypto exports, here the BIO, ERR and X509 families. The outer parentheses
// also shield the commas inside function pointer types, so (BIO_METHOD * method, int (*read)(BIO*,
// char*, int)) is still one macro argument, and its call list is just (method, read).
#define CRYPTO_CALL(result, name, parameters, arguments) \
    VELKARO_LAZY_FORWARD(libcrypto, result, name, parameters, arguments)

// The argument list must follow the parameter order, and the compiler cannot catch a swap of equal
// types, such as in and out of SSL_set_bio or file and folder of SSL_CTX_load_verify_locations.
// Ownership follows OpenSSL's rules: SSL_set_bio hands the BIO to the session, and SSL_free then
// releases it.
SSL_CALL(const SSL_METHOD*, TLS_client_method, (), ())
SSL_CALL(SSL_CTX*, SSL_CTX_new, (const SSL_METHOD* method), (method))
SSL_CALL(void, SSL_CTX_free, (SSL_CTX * context), (context))
SSL_CALL(long, SSL_CTX_ctrl, (SSL_CTX * context, int command, long number, void* data),
         (context, command, number, data))
SSL_CALL(int, SSL_CTX_load_verify_locations,
         (SSL_CTX * context, const char* file, const char* folder), (context, file, folder))
SSL_CALL(int, SSL_CTX_set_default_verify_paths, (SSL_CTX * context), (context))
SSL_CALL(void, SSL_CTX_set_verify, (SSL_CTX * context, int mode, SSL_verify_cb callback),
         (context, mode, callback))
SSL_CALL(SSL*, SSL_new, (SSL_CTX * context), (context))
SSL_CALL(void, SSL_free, (SSL * ssl), (ssl))
SSL_CALL(long, SSL_ctrl, (SSL * ssl, int command, long number, void* data),
         (ssl, command, number, data))
SSL_CALL(void, SSL_set_bio, (SSL * ssl, BIO* in, BIO* out), (ssl, in, out))
SSL_CALL(void, SSL_set_connect_state, (SSL * ssl), (ssl))
SSL_CALL(int, SSL_do_handshake, (SSL * ssl), (ssl))
SSL_CALL(int, SSL_read_ex, (SSL * ssl, void* buffer, size_t size, size_t* read),
         (ssl, buffer, size, read))
SSL_CALL(int, SSL_write_ex, (SSL * ssl, const void* buffer, size_t size, size_t* written),
         (ssl, buffer, size, written))
SSL_CALL(int, SSL_shutdown, (SSL * ssl), (ssl))
SSL_CALL(int, SSL_get_error, (const SSL* ssl, int result), (ssl, result))
SSL_CALL(long, SSL_get_verify_result, (const SSL* ssl), (ssl))
SSL_CALL(X509_VERIFY_PARAM*, SSL_get0_param, (SSL * ssl), (ssl))

CRYPTO_CALL(int, BIO_get_new_index, (), ())
CRYPTO_CALL(BIO_METHOD*, BIO_meth_new, (int type, const char* name), (type, name))
CRYPTO_CALL(void, BIO_meth_free, (BIO_METHOD * method), (method))
CRYPTO_CALL(int, BIO_meth_set_ctrl, (BIO_METHOD * method, long (*control)(BIO*, int, long, void*)),
            (method, control))
CRYPTO_CALL(int, BIO_meth_set_read, (BIO_METHOD * method, int (*read)(BIO*, char*, int)),
            (method, read))
CRYPTO_CALL(int, BIO_meth_set_write, (BIO_METHOD * method, int (*write)(BIO*, const char*, int)),
            (method, write))
CRYPTO_CALL(BIO*, BIO_new, (const BIO_METHOD* method), (method))
CRYPTO_CALL(void*, BIO_get_data, (BIO * bio), (bio))
CRYPTO_CALL(void, BIO_set_data, (BIO * bio, void* data), (bio, data))
CRYPTO_CALL(void, BIO_set_init, (BIO * bio, int init), (bio, init))
CRYPTO_CALL(void, BIO_set_flags, (BIO * bio, int flags), (bio, flags))
CRYPTO_CALL(void, BIO_clear_flags, (BIO * bio, int flags), (bio, flags))
CRYPTO_CALL(void, ERR_clear_error, (), ())
CRYPTO_CALL(unsigned long, ERR_get_error, (), ())
CRYPTO_CALL(unsigned long, ERR_peek_error, (), ())
CRYPTO_CALL(const char*, ERR_reason_error_string, (unsigned long code), (code))
CRYPTO_CALL(const char*, X509_verify_cert_error_string, (long code), (code))
CRYPTO_CALL(int, X509_VERIFY_PARAM_set1_host,
            (X509_VERIFY_PARAM * check, const char* name, size_t length), (check, name, length))
CRYPTO_CALL(int, X509_VERIFY_PARAM_set1_ip_asc, (X509_VERIFY_PARAM * check, const char* address),
            (check, address))
CRYPTO_CALL(void, X509_VERIFY_PARAM_set_hostflags, (X509_VERIFY_PARAM * check, unsigned int flags),
            (check, flags))
