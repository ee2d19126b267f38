/*
 * Parses a WAV file held in memory into a view of its samples, without copying, so the file's
 * bytes must outlive the clip. parseWav() walks the chunks up to the first "data" chunk, skips
 * those it does not know, and returns a clip only if its format is within the ranges the player
 * takes.
 */
#include "platform/sound/WavClip.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace velkaro::sound {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::size_t kFmtSize = 16;

// Put together byte by byte, so neither the machine's byte order nor the alignment of the pointer
// matters.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8U) |
           (static_cast<std::uint32_t>(p[2]) << 16U) | (static_cast<std::uint32_t>(p[3]) << 24U);
}

std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8U));
}

bool tagIs(const std::uint8_t* p, std::string_view tag) {
    return std::memcmp(p, tag.data(), 4) == 0;
}

}  // namespace

// Rounds down: 66150 bytes at 44100 bytes a second give 1500 ms. A rate of zero gives 0 instead of
// a division by zero.
std::int64_t WavClip::durationMs() const {
    const std::size_t rate = bytesPerSecond();
    return rate == 0 ? 0 : static_cast<std::int64_t>(samples.size() * 1000 / rate);
}

std::optional<WavClip> parseWav(std::span<const std::uint8_t> file) {
    if (file.size() < 12 || !tagIs(file.data(), "RIFF") || !tagIs(file.data() + 8, "WAVE")) {
        return std::nullopt;
    }
    WavClip clip;
    bool haveFormat = false;
    std::size_t at = 12;
    // Chunks: a four-letter tag, a 32-bit size, the body, padded to an even length.
    while (at + 8 <= file.size()) {
        const std::uint8_t* chunk = file.data() + at;
        const std::size_t size = le32(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t present = std::min(size, file.size() - body);
        if (tagIs(chunk, "fmt ")) {
            // The 16 bytes must be present because the fields read below end at byte 24 of the
            // chunk, counting its 8-byte header.
            if (present < kFmtSize || le16(chunk + 8) != kFormatPcm) {
                return std::nullopt;
            }
            clip.channels = le16(chunk + 10);
            clip.sampleRate = le32(chunk + 12);
            clip.bitsPerSample = le16(chunk + 22);
            haveFormat = true;
        } else if (tagIs(chunk, "data")) {
            if (!haveFormat) {
                return std::nullopt;
            }
            clip.samples = file.subspan(body, present);
            break;
        }
        // A body of 5 bytes is followed by one pad byte, so the next chunk starts 6 bytes after
        // this body.
        at = body + size + (size % 2);
    }
    const bool playable = haveFormat && clip.channels >= 1 && clip.channels <= 2 &&
                          clip.sampleRate >= 1000 && clip.sampleRate <= 192000 &&
                          (clip.bitsPerSample == 8 || clip.bitsPerSample == 16);
    if (!playable || clip.samples.empty()) {
        return std::nullopt;
    }
    // A partial last frame would shift the channels of whatever plays next.
    const std::size_t frame = clip.channels * (clip.bitsPerSample / 8U);
    clip.samples = clip.samples.first(clip.samples.size() - clip.samples.size() % frame);
    return clip;
}

}  // namespace velkaro::sound
