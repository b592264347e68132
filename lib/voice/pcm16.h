#pragma once
// A synthesized sample, scaled to 16 bits, as a 16-bit PCM value.

#include <cstdint>

namespace tellora::voice {

// Rounded half away from zero as std::lround does, clamped to +-32767 (NaN to -32767), without
// the call into the maths library that lround is, and without a branch, so that a block of
// samples is converted in vectors: a voice makes one such value per sample.
inline std::int16_t Pcm16(double scaled) {
  const double clamped = scaled > -32767.0 ? (scaled < 32767.0 ? scaled : 32767.0) : -32767.0;
  const auto whole = static_cast<std::int32_t>(clamped);  // toward zero
  const double rest = clamped - whole;                    // exact
  return static_cast<std::int16_t>(whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0));
}

}  // namespace tellora::voice
