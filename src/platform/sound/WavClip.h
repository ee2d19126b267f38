#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velkaro::sound {

// The samples of a RIFF WAVE file of linear PCM (8-bit unsigned or 16-bit signed little
// endian), as a view into the file's bytes.
struct WavClip {
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bitsPerSample = 0;
    std::span<const std::uint8_t> samples;

    [[nodiscard]] std::size_t bytesPerSecond() const {
        return static_cast<std::size_t>(sampleRate) * channels * (bitsPerSample / 8U);
    }
    // Whole milliseconds of sound.
    [[nodiscard]] std::int64_t durationMs() const;
};

// The clip of a WAV file, or nothing when the bytes are not a PCM WAV this player plays
// (compressed formats, a truncated header, a data chunk running past the end is cut to
// the bytes present).
std::optional<WavClip> parseWav(std::span<const std::uint8_t> file);

}  // namespace velkaro::sound
