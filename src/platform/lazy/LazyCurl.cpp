// libcurl, opened when the first web request is made (website update, the maker's web
// services): the functions of it that the program calls.
#include "platform/lazy/LazyCurl.h"

#include <curl/curl.h>

#include "platform/lazy/LazyLibrary.h"

namespace {
// Construction just stores the name, and being constexpr it needs no code at start-up. The first
// function called through it opens the library; the handle is then shared by the functions below.
velkaro::lazy::LazyLibrary libcurl("libcurl.so.4");
}

// Each line defines one function under libcurl's own name, which is also the name looked up. The
// signature must agree with the declaration in curl.h, since the pointer's type is taken from it.
// The second list passes the parameters on and must keep their order. A further libcurl function
// needs a line of its own here.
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

namespace velkaro::lazy {

// The static makes the look-up happen once, even when several threads call at the same time. A
// missing symbol ends the program inside resolve, so callers need no null check.
CurlSetopt curlSetopt() {
    static const auto real = libcurl.resolve<CurlSetopt>("curl_easy_setopt");
    return real;
}

CurlGetinfo curlGetinfo() {
    static const auto real = libcurl.resolve<CurlGetinfo>("curl_easy_getinfo");
    return real;
}

}  // namespace velkaro::lazy
