#pragma once
// Seeded noise for aspiration and frication: the same seed gives the same samples, so the
// generated voice is byte-identical from run to run.

#include <cstdint>

namespace tellora::voice {

class TNoiseSource {
 public:
  explicit TNoiseSource(std::uint32_t seed) : FState(seed ? seed : 0x9E3779B9u) {}

  // Roughly Gaussian (sum of four uniform values), zero mean, low-passed
  // once the way Klatt does so that the radiation difference at the output leaves it flat.
  double Step() {
    // Uniform() is (k / 2^31) for the state less 2^31, k, and the sum of four such values is
    // exact in a double: the sum is taken on the k, the same value in fewer steps.
    std::int64_t k = 0;
    for (int i = 0; i < 4; ++i) k += static_cast<std::int32_t>(Next() ^ 0x80000000u);
    const double sum = static_cast<double>(k) / 2147483648.0;
    FLowPassed = sum * 0.1 + 0.9 * FLowPassed;
    return FLowPassed;
  }

  // xorshift32, mapped to [-1, 1).
  double Uniform() { return static_cast<double>(Next()) / 2147483648.0 - 1.0; }

 private:
  std::uint32_t Next() {
    FState ^= FState << 13;
    FState ^= FState >> 17;
    FState ^= FState << 5;
    return FState;
  }

  std::uint32_t FState;
  double FLowPassed = 0.0;
};

}  // namespace tellora::voice
