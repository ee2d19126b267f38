#include "platform/registry/RegistryValue.h"

namespace velkaro {

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    // A plain loop: this runs for every map look-up of keys and values.
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    const char* pa = a.data();
    const char* pb = b.data();
    for (std::size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(pa[i]);
        auto y = static_cast<unsigned char>(pb[i]);
        if (x == y) {
            continue;
        }
        x = (x >= 'A' && x <= 'Z') ? static_cast<unsigned char>(x + 32) : x;
        y = (y >= 'A' && y <= 'Z') ? static_cast<unsigned char>(y + 32) : y;
        if (x != y) {
            return x < y;
        }
    }
    return a.size() < b.size();
}

}  // namespace velkaro
