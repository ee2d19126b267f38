#pragma once

#include <string_view>

namespace velkaro {

// The order of every list of instance names (processors, disks, network adapters), in the
// main window's boxes and wherever a stored position picks one of them: runs of digits
// compare by their value, everything else as text without regard to case. So "2" comes
// before "10", "eth2" before "eth10", and "All" stands where text order puts it, after
// the numbers. Names that differ only in case or in leading zeros are ordered as text,
// so the order is total and a stored position always means the same name.
[[nodiscard]] bool instanceLess(std::string_view a, std::string_view b);

}  // namespace velkaro
