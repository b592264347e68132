#include "voice/noise_source.h"

#include <algorithm>
#include <cstring>

namespace tellora::voice {

namespace {

using TChains = std::uint32_t __attribute__((vector_size(128)));
using TDraws = std::int32_t __attribute__((vector_size(128)));
using TSums = double __attribute__((vector_size(256)));
static_assert(sizeof(TChains) == TNoiseSource::kChains * sizeof(std::uint32_t));

// xorshift32 is linear over the bits: a state carried n steps on is the exclusive or of the
// columns, each a single bit carried n steps on, of its set bits. The jump takes a chain from
// the end of its stretch to the start of its next, past the stretches of the others.
struct TJump {
  std::uint32_t columns[32];
};
constexpr TJump MakeJump(std::size_t steps) {
  TJump jump{};
  for (int bit = 0; bit < 32; ++bit) {
    std::uint32_t state = std::uint32_t{1} << bit;
    for (std::size_t n = 0; n < steps; ++n) state = Xorshift32(state);
    jump.columns[bit] = state;
  }
  return jump;
}
constexpr TJump kJump = MakeJump((TNoiseSource::kChains - 1) * TNoiseSource::kDrawsPerChain);

}  // namespace

TNoiseSource::TNoiseSource(std::uint32_t seed) {
  std::uint32_t state = NoiseSeed(seed);
  for (std::uint32_t& chain : FChains) {
    chain = state;
    for (std::size_t n = 0; n < kDrawsPerChain; ++n) state = Xorshift32(state);
  }
}

namespace {

// Makes each chain's next kDrawsPerChain / 4 sums, chain c's at sums[c * kDrawsPerChain / 4],
// and jumps the chains on.
[[gnu::target_clones("avx512f", "avx2", "default")]] void MakeSums(std::uint32_t* chains,
                                                                   double* sums) {
  constexpr std::size_t kChains = TNoiseSource::kChains;
  constexpr std::size_t kSumsPerChain = TNoiseSource::kDrawsPerChain / 4;
  TChains s;
  std::memcpy(&s, chains, sizeof s);
  double made[kSumsPerChain][kChains];
  for (std::size_t g = 0; g < kSumsPerChain; ++g) {
    TSums sum = {};
    for (int draw = 0; draw < 4; ++draw) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      sum += __builtin_convertvector(reinterpret_cast<TDraws>(s ^ 0x80000000u), TSums);
    }
    std::memcpy(made[g], &sum, sizeof sum);
  }
  // Chain c's stretch is the sequence's c-th.
  for (std::size_t c = 0; c < kChains; ++c)
    for (std::size_t g = 0; g < kSumsPerChain; ++g)
      sums[c * kSumsPerChain + g] = made[g][c] / 2147483648.0;
  TChains jumped = {};
#pragma GCC unroll 32
  for (int bit = 0; bit < 32; ++bit) jumped ^= -((s >> bit) & 1u) & kJump.columns[bit];
  std::memcpy(chains, &jumped, sizeof jumped);
}

}  // namespace

void TNoiseSource::Refill() {
  std::copy(FSums.begin() + FNext, FSums.begin() + FCount, FSums.begin());
  FCount -= FNext;
  FNext = 0;
  MakeSums(FChains.data(), FSums.data() + FCount);
  FCount += kBuffered;
}

}  // namespace tellora::voice
