#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/text/NoCase.h"

namespace velkaro {

enum class RegistryRoot { CurrentUser, LocalMachine };

// A stored value. Besides the two kinds the program writes (DWORD, string), the file can
// hold other kinds (an 8-byte QWORD, raw bytes) so that odd stored data is read as the
// reader's default rather than misread.
struct RegistryValue {
    enum class Kind { Dword, String, Qword, Binary };
    Kind kind = Kind::String;
    std::uint32_t dword = 0;
    std::uint64_t qword = 0;
    std::string text;                 // String
    std::vector<std::uint8_t> bytes;  // Binary

    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

using RegistryValues = std::map<std::string, RegistryValue, CaseInsensitiveLess>;

// A registry on another machine (the host registry of a performance source). Reads only.
class RemoteRegistry {
public:
    virtual ~RemoteRegistry() = default;
    // Fills `out` with the values of `path` under `root` on `machine` that the host can tell;
    // false when the host's registry cannot be reached or has no such key.
    virtual bool readKey(const std::string& machine, RegistryRoot root, const std::string& path,
                         RegistryValues& out) = 0;
};

}  // namespace velkaro
