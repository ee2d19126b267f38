// Reading the clips' WAV files, and the clips the build embedded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/Clips.h"
#include "platform/sound/WavClip.h"

namespace velkaro::sound {
namespace {

// The file is built as text: a string grows without the false warnings GCC 12 gives
// for inserting into a vector of bytes.
void put16(std::string& out, unsigned value) {
    // WAV numbers are little-endian, so the low byte goes first: 22050 is 0x5622 and becomes 0x22,
    // 0x56. Bits above the sixteenth are dropped.
    out += static_cast<char>(value & 0xFFU);
    out += static_cast<char>((value >> 8U) & 0xFFU);
}
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFFU);
    put16(out, value >> 16U);
}

// The defaults describe a playable clip, so a case names only what it changes. dataBytes is what
// gets written and declaredData what the chunk's header claims; a case that alters the length must
// set both unless the mismatch is the point.
struct WavSpec {
    unsigned format = 1;
    unsigned channels = 1;
    std::uint32_t rate = 22050;
    unsigned bits = 16;
    std::size_t dataBytes = 8;
    std::size_t declaredData = 8;
    bool extraChunk = false;
    bool formatFirst = true;
};

std::vector<std::uint8_t> wav(const WavSpec& s) {
    std::string fmt = "fmt ";
    put32(fmt, 16);
    put16(fmt, s.format);
    put16(fmt, s.channels);
    put32(fmt, s.rate);
    // Bytes per second, then bytes per frame: the defaults give 22050 * 1 * 16 / 8 = 44100 and 1 *
    // 16 / 8 = 2.
    put32(fmt, s.rate * s.channels * s.bits / 8);
    put16(fmt, s.channels * s.bits / 8);
    put16(fmt, s.bits);
    std::string data = "data";
    put32(data, static_cast<std::uint32_t>(s.declaredData));
    for (std::size_t i = 0; i < s.dataBytes; ++i) {
        data += static_cast<char>(i);
    }
    std::string out = "RIFF";
    put32(out, 0);  // readers do not rely on the RIFF size
    out += "WAVE";
    if (s.extraChunk) {  // a LIST chunk of odd length, padded
        out += "LIST";
        put32(out, 3);
        // Chunks start at even offsets, so three declared bytes take up four. The explicit length
        // keeps the closing zero byte, which a plain literal would lose; a reader that skips just
        // three bytes would then miss the format chunk.
        out += std::string("abc\0", 4);
    }
    out += s.formatFirst ? fmt + data : data + fmt;
    return {out.begin(), out.end()};
}

TEST(WavClip, ReadsPcmAndRefusesWhatItCannotPlay) {
    struct Case {
        const char* what;
        WavSpec spec;
        bool playable;
        std::size_t samples;
    };
    // The samples column counts bytes, not sample values: eight bytes of 16-bit mono are four
    // values. Seven bytes keep six, the whole 16-bit values. The 24-bit and five-channel cases
    // hold whole frames (6 = 2 * 3 bytes, 10 = 5 * 2 bytes), so it is not a ragged length that
    // gets them refused.
    const Case cases[] = {
        {"mono 16-bit", {}, true, 8},
        {"stereo 8-bit", {.channels = 2, .bits = 8}, true, 8},
        {"a chunk before the format, of odd length", {.extraChunk = true}, true, 8},
        {"ADPCM", {.format = 0x11}, false, 0},
        {"24-bit", {.bits = 24, .dataBytes = 6, .declaredData = 6}, false, 0},
        {"data before its format", {.formatFirst = false}, false, 0},
        {"a data chunk longer than the file keeps what is there", {.declaredData = 4000}, true, 8},
        {"a half sample at the end is left out", {.dataBytes = 7, .declaredData = 7}, true, 6},
        {"no samples", {.dataBytes = 0, .declaredData = 0}, false, 0},
        {"five channels", {.channels = 5, .dataBytes = 10, .declaredData = 10}, false, 0},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = wav(c.spec);
        const auto clip = parseWav(bytes);
        EXPECT_EQ(clip.has_value(), c.playable) << c.what;
        if (clip && c.playable) {
            EXPECT_EQ(clip->samples.size(), c.samples) << c.what;
            EXPECT_EQ(clip->channels, c.spec.channels) << c.what;
            EXPECT_EQ(clip->sampleRate, c.spec.rate) << c.what;
        }
    }
    // Eleven bytes, one short of the twelve that "RIFF", the size and "WAVE" take.
    const std::vector<std::uint8_t> cut = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'};
    EXPECT_FALSE(parseWav(cut).has_value());
    EXPECT_FALSE(parseWav({}).has_value());
}

TEST(EmbeddedClips, EveryClipIsAShortSpokenWordTheBuildCarries) {
    const std::vector<int> ids = embeddedClipIds();
    ASSERT_EQ(ids.size(), 21U);
    std::int64_t totalMs = 0;
    for (const int id : ids) {
        const auto clip = parseWav(embeddedClip(id));
        // Must be an ASSERT, as the lines below dereference the clip.
        ASSERT_TRUE(clip.has_value()) << id;
        EXPECT_EQ(clip->sampleRate, 22050U) << id;
        EXPECT_EQ(clip->channels, 1U) << id;
        EXPECT_EQ(clip->bitsPerSample, 16U) << id;
        EXPECT_GE(clip->durationMs(), 300) << id;
        EXPECT_LE(clip->durationMs(), 900) << id;
        totalMs += clip->durationMs();
    }
    // The bounds above admit clips of exactly 300 ms; a sum over 6300 means that at least one is
    // longer.
    EXPECT_GT(totalMs, 21 * 300);
    // 1 is not among the ids, or its empty bytes would have failed the parse above. Asking for
    // such an id gives an empty result.
    EXPECT_TRUE(embeddedClip(1).empty());
}

}  // namespace
}  // namespace velkaro::sound
