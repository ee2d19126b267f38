/*
 * Expands a message in one pass over `format`, taking arguments in order. "%s: %d%%" with "Disk"
 * and 95 gives "Disk: 95%"; surplus arguments are ignored.
 */
#include "records/MessageFormat.h"

#include <fmt/format.h>

#include <vector>

namespace velkaro {

std::string formatMessage(std::string_view format, std::initializer_list<MessageArg> argList) {
    const std::vector<MessageArg> args(argList);
    std::string out;
    out.reserve(format.size() + 32);
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const char conv = format[i + 1];
        if (conv == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Only the '%' is copied here and the next pass copies the letter, so "%x" comes out
        // unchanged and uses up no argument.
        if ((conv != 's' && conv != 'd' && conv != 'u') || next >= args.size()) {
            out += c;
            continue;
        }
        const MessageArg& arg = args[next++];
        // The argument's own type decides how it is printed: a number given for %s appears in
        // decimal, and text given for %d appears as text.
        if (conv == 's') {
            if (const auto* text = std::get_if<std::string_view>(&arg)) {
                out += *text;
            } else {
                out += fmt::to_string(std::get<std::int64_t>(arg));
            }
        } else if (const auto* number = std::get_if<std::int64_t>(&arg)) {
            out += fmt::to_string(*number);
        } else {
            out += std::get<std::string_view>(arg);
        }
        ++i;
    }
    return out;
}

}  // namespace velkaro
