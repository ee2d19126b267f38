#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velkaro::sound {

// One clip's bytes; the table itself is generated at build time from the WAV files
// (EmbedClips.cmake), so the program carries them without a resource system.
struct EmbeddedClip {
    int id;
    const std::uint8_t* data;
    std::size_t size;
};

std::span<const EmbeddedClip> embeddedClipTable();

}  // namespace velkaro::sound
