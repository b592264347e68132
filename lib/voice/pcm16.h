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

// Pcm16(scale * samples[i]) for each of n samples, eight at a time in vectors, for a caller
// compiled for the processor's widest vectors. The rounding is worked out in doubles, so that
// the lanes change width only at the end.
[[gnu::always_inline]] inline void ScaledPcm16(const double* samples, double scale,
                                               std::int16_t* pcm, std::size_t n) {
  constexpr int kLanes = 8;
  using TVec = double __attribute__((vector_size(kLanes * sizeof(double))));
  using TWhole = std::int32_t __attribute__((vector_size(kLanes * sizeof(std::int32_t))));
  using TPcm = std::int16_t __attribute__((vector_size(kLanes * sizeof(std::int16_t))));
  const TVec low = TVec{} - 32767.0, high = -low;
  const TVec zero = {}, one = zero + 1.0, half = zero + 0.5;
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    TVec x;
    std::memcpy(&x, samples + i, sizeof x);
    x *= scale;
    const TVec above = low < x ? x : low;  // NaN fails the comparison, and so becomes low
    const TVec clamped = above < high ? above : high;
    const TVec whole =
        __builtin_convertvector(__builtin_convertvector(clamped, TWhole), TVec);  // toward zero
    const TVec rest = clamped - whole;                                            // exact
    const TVec rounded = whole + (rest >= half ? one : zero) - (rest <= -half ? one : zero);
    const TPcm out = __builtin_convertvector(__builtin_convertvector(rounded, TWhole), TPcm);
    std::memcpy(pcm + i, &out, sizeof out);
  }
  for (; i < n; ++i) pcm[i] = Pcm16(samples[i] * scale);
}

}  // namespace tellora::voice
