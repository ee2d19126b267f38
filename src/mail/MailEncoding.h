#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velkaro::mail {

// The text setter's transformation: every line end (CR LF, CR, LF) becomes CR LF, and a
// line that begins with "." gets one more "." in front (SMTP transparency), the first line
// included.
std::string PrepareText(std::string_view text);

// Quoted-printable (RFC 2045) with lines of at most 76 characters. A blank or tab that
// would end a line is written "=20" / "=09", since relays strip trailing white space; a CR
// or LF that is not part of a CR LF pair is escaped too, so the result has only CR LF
// line ends. A piece that the encoder starts after a soft line break and that begins with
// "." gets one more "." in front, like the lines PrepareText handles.
std::string QuotedPrintableEncode(std::string_view text);

// A value for an unstructured header (Subject, ...), with its bytes in `charset`. Line
// ends inside the value become blanks, so a value can never start a header of its own.
// A value with no byte above 127 is otherwise returned unchanged; else it becomes "Q"
// encoded words (RFC 2047) of at most 75 characters each, never splitting a UTF-8
// character, folded onto continuation lines where there are several.
std::string HeaderWordEncode(std::string_view value, std::string_view charset);

// A display name for From or To, with its bytes in `charset`: encoded words when it holds
// a byte above 127 (with the stricter character set that RFC 2047 allows in a phrase) or
// when it reads like an encoded word itself ("=?"), which a mail reader would otherwise
// decode; a quoted string when it holds characters that would change how the address
// list reads; else unchanged. Line ends become blanks.
std::string displayNameEncode(std::string_view name, std::string_view charset);

// Where an encoded word stands: in unstructured text (Subject) or in a phrase (a display
// name), which allows fewer characters as they are.
enum class WordContext { Text, Phrase };

// `value` (one line, bytes in `charset`) as encoded words whatever it holds: the form for
// a value that has no blank to fold at, since a line may end between two words.
std::string encodedWords(std::string_view value, std::string_view charset, WordContext context);

// The header field "name: value" and its CR LF, folded (RFC 5322 §2.2.3): a line end goes
// before a blank that follows a word, so that lines stay within 78 characters where the
// blanks allow. Folds that `value` holds already are undone first. Nothing when a line
// would still reach 998 characters, a value with too long a stretch between blanks.
std::optional<std::string> foldHeaderField(std::string_view name, std::string_view value);

// `value` with each line end (CR LF, CR or LF) replaced by one blank.
std::string singleLine(std::string_view value);

}  // namespace velkaro::mail
