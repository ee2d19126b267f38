#pragma once

#include <array>

namespace velkaro::sound {

// The numbers of the spoken clips (src/resources/sounds/NUMBER-word.wav).
inline constexpr int kClipAttention = 209;
inline constexpr int kClipWarning = 193;
inline constexpr int kClipResource = 194;
inline constexpr int kClipCpu = 185;
inline constexpr int kClipMemory = 188;
inline constexpr int kClipDisk = 186;
inline constexpr int kClipNetwork = 189;
inline constexpr int kClipTriggered = 192;
inline constexpr int kClipOn = 191;
inline constexpr int kClipIp = 210;
inline constexpr int kClipDot = 187;
// The digits 0 to 9, by digit.
inline constexpr std::array<int, 10> kClipDigits = {195, 200, 204, 203, 198,
                                                    197, 202, 201, 196, 199};

}  // namespace velkaro::sound
