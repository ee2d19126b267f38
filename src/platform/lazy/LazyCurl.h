#pragma once

#include <curl/curl.h>

namespace velkaro::lazy {

// libcurl's curl_easy_setopt and curl_easy_getinfo, of the library opened on first use
// (LazyCurl.cpp forwards the others under their own names). These two take a variable
// argument list, which a forwarding function cannot hand on, so the program calls the
// library's own functions through these.
using CurlSetopt = CURLcode (*)(CURL*, CURLoption, ...);
using CurlGetinfo = CURLcode (*)(CURL*, CURLINFO, ...);
CurlSetopt curlSetopt();
CurlGetinfo curlGetinfo();

// The value's type must be the one the option takes (long, a pointer, curl_off_t or a
// callback), as for curl_easy_setopt.
template <typename Value>
CURLcode setOption(CURL* easy, CURLoption option, Value value) {
    return curlSetopt()(easy, option, value);
}

template <typename Out>
CURLcode getInfo(CURL* easy, CURLINFO info, Out* out) {
    return curlGetinfo()(easy, info, out);
}

}  // namespace velkaro::lazy
