#pragma once

#include <string>
#include <string_view>

namespace velkaro::mail {

// Texts inside the program are UTF-8; a message carries them as ISO-8859-1 when every
// character fits, and as UTF-8 otherwise.
inline constexpr std::string_view kLatin1Charset = "iso-8859-1";
inline constexpr std::string_view kUtf8Charset = "utf-8";

// `text` with every malformed UTF-8 sequence (stray continuation bytes, overlong forms,
// surrogates, truncated sequences) replaced by U+FFFD, so that what is sent is valid in
// the charset the message names.
std::string validUtf8(std::string_view text);

// True when every character of the (valid) UTF-8 `text` lies below U+0100.
bool fitsLatin1(std::string_view text);

// The (valid) UTF-8 `text` as ISO-8859-1; characters above U+00FF become "?".
std::string utf8ToLatin1(std::string_view text);

// The (valid) UTF-8 `text` in `charset` (one of the two above).
std::string toCharset(std::string_view text, std::string_view charset);

}  // namespace velkaro::mail
