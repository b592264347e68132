#pragma once
// A synthesized sample, scaled to 16 bits, as a 16-bit PCM value.

#include <cstdint>

namespace tellora::voice {

// Rounded half away from zero as std::lround does, clamped to +-32767 (NaN to -32767), without
// the call into the maths library that lround is: a voice makes one such value per sample.
inline std::int16_t Pcm16(double scaled) {
  if (!(scaled > -32767.0)) return -32767;
  if (!(scaled < 32767.0)) return 32767;
  auto whole = static_cast<std::int32_t>(scaled);  // toward zero
  const double rest = scaled - whole;              // exact
  if (rest >= 0.5) ++whole;
  if (rest <= -0.5) --whole;
  return static_cast<std::int16_t>(whole);
}

}  // namespace tellora::voice
