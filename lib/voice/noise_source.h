#pragma once
// Seeded noise for aspiration and frication: the same seed gives the same samples, so the
// generated voice is byte-identical from run to run. Both kinds draw from xorshift32.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tellora::voice {

constexpr std::uint32_t Xorshift32(std::uint32_t state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

constexpr std::uint32_t NoiseSeed(std::uint32_t seed) { return seed ? seed : 0x9E3779B9u; }

// Single values: the glottis's jitter and shimmer.
class TUniformNoise {
 public:
  explicit TUniformNoise(std::uint32_t seed) : FState(NoiseSeed(seed)) {}

  // The next draw, mapped to [-1, 1).
  double Uniform() {
    FState = Xorshift32(FState);
    return static_cast<double>(FState) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t FState;
};

// Roughly Gaussian noise (the sum of four uniform draws), zero mean, low-passed once the way
// Klatt does so that the radiation difference at the output leaves it flat.
//
// One xorshift32 chain makes a sample in four dependent steps, longer than all else a sample
// costs; so the sums are made ahead, kBuffered at a time, by thirty-two chains side by side, each
// on its own stretch of the same sequence, which a jump carries to its next stretch.
class TNoiseSource {
 public:
  explicit TNoiseSource(std::uint32_t seed);

  double Step() {
    Reserve(1);
    FLowPassed = FSums[FNext++] * 0.1 + 0.9 * FLowPassed;
    return FLowPassed;
  }

  static constexpr std::size_t kChains = 32;
  static constexpr std::size_t kDrawsPerChain = 32;  // a chain's stretch of the sequence
  static constexpr std::size_t kBuffered = kChains * kDrawsPerChain / 4;  // sums a refill makes

  // Makes the next n samples (at most kBuffered) ready for a reader.
  void Reserve(std::size_t n) {
    if (FCount - FNext < n) Refill();
  }

  // Reads the noise as Step does, from what was reserved, with its values in the reader's
  // registers; the source goes on from where the reader left it.
  class TReader {
   public:
    explicit TReader(TNoiseSource& source)
        : FSource(source), FNext(source.FNext), FLowPassed(source.FLowPassed) {}
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;
    ~TReader() {
      FSource.FNext = FNext;
      FSource.FLowPassed = FLowPassed;
    }
    double Step() {
      FLowPassed = FSource.FSums[FNext++] * 0.1 + 0.9 * FLowPassed;
      return FLowPassed;
    }

   private:
    TNoiseSource& FSource;
    std::size_t FNext;
    double FLowPassed;
  };

 private:
  // Each draw is k / 2^31 for the state less 2^31, k: the sum of four is k's sum, exact in a
  // double. FSums[FNext, FCount) are made and not yet taken.
  std::array<double, 2 * kBuffered> FSums{};
  std::size_t FNext = 0, FCount = 0;
  std::array<std::uint32_t, kChains> FChains;  // each at the start of its next stretch
  double FLowPassed = 0.0;

  void Refill();
};

}  // namespace tellora::voice
