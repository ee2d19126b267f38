#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velkaro::mail {

// One MIME part: its type, its text (in the form PrepareText gives it, UTF-8), the
// boundary that delimits its children, and the children it owns. A copy carries the same
// boundary and copies of the children.
class CMailBodyPart {
public:
    CMailBodyPart();  // a new boundary from a fresh random UUID

    // Sets the text (through PrepareText) and makes the part "text/plain".
    void setText(std::string_view text);

    // Appends the part's data to `out`: its part header (unless it is the root, i.e.
    // `parentBoundary` is null), its quoted-printable text, its children, and the closing
    // delimiter when it has children. Texts are written in `charset`.
    void appendBody(std::vector<std::string>& out, const std::string* parentBoundary,
                    std::string_view charset) const;

    std::string contentType = "text/plain";
    std::string text;
    std::string boundary;
    std::vector<CMailBodyPart> children;
};

}  // namespace velkaro::mail
