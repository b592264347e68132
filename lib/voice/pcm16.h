#pragma once
// A synthesized sample, scaled to 16 bits, as a 16-bit PCM value.

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Pcm16(scale * samples[i]) for each of n samples, four at a time in vectors, for a caller
// compiled for the processor's widest vectors.
inline void ScaledPcm16(const double* samples, double scale, std::int16_t* pcm, std::size_t n) {
  using TVec = double __attribute__((vector_size(32)));
  using TMask = std::int64_t __attribute__((vector_size(32)));
  using TWhole = std::int32_t __attribute__((vector_size(16)));
  using TPcm = std::int16_t __attribute__((vector_size(8)));
  const TVec low = {-32767.0, -32767.0, -32767.0, -32767.0}, high = -low;
  const TVec half = {0.5, 0.5, 0.5, 0.5};
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    TVec x;
    std::memcpy(&x, samples + i, sizeof x);
    x *= scale;
    const TVec above = low < x ? x : low;  // NaN fails the comparison, and so becomes low
    const TVec clamped = above < high ? above : high;
    const TWhole whole = __builtin_convertvector(clamped, TWhole);  // toward zero
    const TVec rest = clamped - __builtin_convertvector(whole, TVec);
    const TMask up = rest >= half, down = rest <= -half;  // -1 where true
    const TWhole rounded =
        whole - __builtin_convertvector(up, TWhole) + __builtin_convertvector(down, TWhole);
    const TPcm out = __builtin_convertvector(rounded, TPcm);
    std::memcpy(pcm + i, &out, sizeof out);
  }
  for (; i < n; ++i) pcm[i] = Pcm16(samples[i] * scale);
}

}  // namespace tellora::voice
