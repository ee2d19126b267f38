// libidn2 (with libunistring), opened when the first e-mail address with a domain beyond
// ASCII is converted for sending (mail's AsciiMailbox): the functions of it that the
// program calls.
#include <idn2.h>

#include "platform/lazy/LazyLibrary.h"

namespace {
velkaro::lazy::LazyLibrary libidn2("libidn2.so.0");
}

#define IDN2(result, name, parameters, arguments) \
    VELKARO_LAZY_FORWARD(libidn2, result, name, parameters, arguments)

IDN2(int, idn2_to_ascii_8z, (const char* input, char** output, int flags), (input, output, flags))
IDN2(const char*, idn2_strerror, (int rc), (rc))
IDN2(void, idn2_free, (void* ptr), (ptr))
