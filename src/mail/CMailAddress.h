#pragma once

#include <string>

namespace velkaro::mail {

// A display name (may be empty) and an e-mail address, both UTF-8.
struct CMailAddress {
    std::string name;
    std::string address;

    // "%s <%s>", or the address alone when there is no display name.
    [[nodiscard]] std::string displayForm() const {
        return name.empty() ? address : name + " <" + address + ">";
    }

    friend bool operator==(const CMailAddress&, const CMailAddress&) = default;
};

}  // namespace velkaro::mail
