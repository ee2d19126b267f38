#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velkaro::sound {

// The WAV file of a clip as the build embedded it, or an empty span for an unknown number.
std::span<const std::uint8_t> embeddedClip(int id);
// Every embedded clip number, ascending.
std::vector<int> embeddedClipIds();

}  // namespace velkaro::sound
