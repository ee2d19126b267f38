#pragma once

#include <string>
#include <string_view>

namespace velkaro {

// `text` as it may go onto one line of a log, a terminal or a label: every control
// character (U+0000-U+001F, U+007F, U+0080-U+009F, judged by code point after UTF-8
// decoding) and every byte that is not part of a valid UTF-8 sequence is shown as "?".
// The bytes of a valid multi-byte character are kept as they are. Names and texts that
// come from hosts and processes pass through it, so that none can break a line or send an
// escape sequence.
std::string printableText(std::string_view text);

}  // namespace velkaro
