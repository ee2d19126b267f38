// libcurl, opened when the first web request is made (website update, the maker's web
// services): the functions of it that the program calls.
#include <curl/curl.h>

#include <cstdarg>

#include "platform/lazy/LazyLibrary.h"

namespace {
velkaro::lazy::LazyLibrary libcurl("libcurl.so.4");
}

VELKARO_LAZY_FORWARD(libcurl, CURLcode, curl_global_init, (long flags), (flags))
VELKARO_LAZY_FORWARD(libcurl, CURL*, curl_easy_init, (), ())
VELKARO_LAZY_FORWARD(libcurl, void, curl_easy_cleanup, (CURL * curl), (curl))
VELKARO_LAZY_FORWARD(libcurl, const char*, curl_easy_strerror, (CURLcode code), (code))
VELKARO_LAZY_FORWARD(libcurl, CURLM*, curl_multi_init, (), ())
VELKARO_LAZY_FORWARD(libcurl, CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* easy),
                     (multi, easy))
VELKARO_LAZY_FORWARD(libcurl, CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* easy),
                     (multi, easy))
VELKARO_LAZY_FORWARD(libcurl, CURLMcode, curl_multi_perform, (CURLM * multi, int* running),
                     (multi, running))
VELKARO_LAZY_FORWARD(libcurl, CURLMcode, curl_multi_poll,
                     (CURLM * multi, struct curl_waitfd extra[], unsigned int extraCount,
                      int timeoutMs, int* events),
                     (multi, extra, extraCount, timeoutMs, events))
VELKARO_LAZY_FORWARD(libcurl, CURLMcode, curl_multi_wakeup, (CURLM * multi), (multi))
VELKARO_LAZY_FORWARD(libcurl, CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi))
VELKARO_LAZY_FORWARD(libcurl, CURLMsg*, curl_multi_info_read, (CURLM * multi, int* left),
                     (multi, left))
VELKARO_LAZY_FORWARD(libcurl, struct curl_slist*, curl_slist_append,
                     (struct curl_slist * list, const char* text), (list, text))
VELKARO_LAZY_FORWARD(libcurl, void, curl_slist_free_all, (struct curl_slist * list), (list))

// The two functions with a variable argument take exactly one argument after the option:
// its type follows from the option's number, as libcurl defines them (CURLOPTTYPE_*), and
// every CURLINFO takes a pointer.
extern "C" CURLcode(curl_easy_setopt)(CURL* curl, CURLoption option, ...) {
    using Real = CURLcode (*)(CURL*, CURLoption, ...);
    using AnyFunction = void (*)();
    static const auto real = libcurl.resolve<Real>("curl_easy_setopt");
    va_list args;
    va_start(args, option);
    CURLcode code = CURLE_OK;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        code = real(curl, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        code = real(curl, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        code = real(curl, option, va_arg(args, AnyFunction));
    } else if (option < CURLOPTTYPE_BLOB) {
        code = real(curl, option, va_arg(args, curl_off_t));
    } else {
        code = real(curl, option, va_arg(args, void*));
    }
    va_end(args);
    return code;
}

extern "C" CURLcode(curl_easy_getinfo)(CURL* curl, CURLINFO info, ...) {
    using Real = CURLcode (*)(CURL*, CURLINFO, ...);
    static const auto real = libcurl.resolve<Real>("curl_easy_getinfo");
    va_list args;
    va_start(args, info);
    const CURLcode code = real(curl, info, va_arg(args, void*));
    va_end(args);
    return code;
}
