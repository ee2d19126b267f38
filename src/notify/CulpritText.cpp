/*
 * Formats the processes behind a firing as aligned lines of plain text. culpritLines goes over the
 * list twice: the first pass cleans the names and finds the widest name and value, the second pads
 * each line to those widths. Names are cleaned before they are measured, so a line break inside a
 * name can neither split a line nor upset the columns.
 */
#include "notify/CulpritText.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace velkaro {
namespace {

// Characters shown, counting each UTF-8 sequence once.
std::size_t shownWidth(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // Continuation bytes have the form 10xxxxxx and are not counted: for C3 A9 the first byte
        // counts and the second does not, giving a width of 1.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

std::string printableName(const std::string& name) {
    std::string shown;
    shown.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) {
            shown.push_back('?');
            continue;
        }
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < name.size()) {
            const auto next = static_cast<unsigned char>(name[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                shown.push_back('?');
                // Skips the second byte too, so the pair becomes one "?" and no stray continuation
                // byte is left behind.
                ++i;
                continue;
            }
        }
        shown.push_back(static_cast<char>(c));
    }
    return shown;
}

std::string culpritLines(const Culprits& culprits, const std::string& lineEnd) {
    if (culprits.origin == Culprits::Origin::Refused) {
        return kNoProcessData;
    }
    if (culprits.origin != Culprits::Origin::Listed) {
        return {};
    }
    std::vector<std::string> names;
    std::vector<std::string> values;
    std::size_t nameWidth = 0;
    std::size_t valueWidth = 0;
    for (const ProcessFigure& p : culprits.processes) {
        names.push_back(printableName(p.name));
        values.push_back(fmt::format("{}", p.value));
        nameWidth = std::max(nameWidth, shownWidth(names.back()));
        valueWidth = std::max(valueWidth, values.back().size());
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The separator goes before every line but the first, so the text has no trailing line end
        // and an empty list gives an empty text.
        if (i > 0) {
            text += lineEnd;
        }
        text += names[i];
        text.append(nameWidth - shownWidth(names[i]), ' ');
        // With the rows "a" 5 and "abcd" 120, the first gets 3 + 4 spaces and the second 0 + 2, so
        // both values end in column 9.
        text.append(2 + valueWidth - values[i].size(), ' ');
        text += values[i];
        text += ' ';
        text += unitOf(culprits.metric);
    }
    return text;
}

}  // namespace velkaro
