#pragma once
// Voicing: the glottal volume velocity of Klatt's (1980) "natural" source, one pulse per period,
//   U(t) = a t^2 - b t^3  for 0 <= t < To (the open phase),  0 while the glottis is closed,
// with b = a / To so that the flow returns to 0 at closure, and a chosen so that its peak is 1.
// The radiation difference at the synthesizer's output turns the flow into its derivative, whose
// sharp closing step excites the formants. A one-pole low-pass adds the tilt of a natural voice.
// Each period is lengthened or shortened at random by up to the jitter, each pulse's amplitude
// by up to the shimmer, and the pitch wanders slowly by the flutter (Klatt & Klatt 1990: the sum
// of three slow sines), as a speaking person's does.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "voice/noise_source.h"

namespace tellora::voice {

struct TGlottalShape {
  double jitter = 0.01;          // largest relative change of a period
  double shimmer = 0.0;          // largest relative change of a pulse's amplitude
  double flutter = 0.0;          // largest relative wander of the pitch
  double tiltCornerHz = 8000.0;  // corner of the spectral-tilt low-pass
};

class TGlottalSource {
 public:
  static constexpr double kOpenQuotient = 0.5;  // open phase / period

  TGlottalSource(double sampleRateHz, std::uint32_t seed, const TGlottalShape& shape = {});

  // Next sample for the fundamental frequency f0Hz; a new f0 takes effect at the next pulse.
  double Step(double f0Hz);

  // True while the glottis is open: Klatt halves the noise in the closed phase of voiced sounds.
  bool IsOpen() const { return FPosition < FOpenSamples; }

  // The next n samples as Step(f0Hz(i)) would give them at sample i, but before the tilt:
  // flow[i], and open[i] what IsOpen gives after it. Within a pulse the samples are worked out
  // side by side. The caller tilts them as Step does, from TiltedFlow() on: tilted =
  // Tilt().input * flow + Tilt().coefficient * tilted, and hands the last back by
  // SetTiltedFlow.
  template <typename TPitch>
  void RunUntilted(std::size_t n, const TPitch& f0Hz, double* flow, bool* open);
  struct TTilt {
    double input, coefficient;
  };
  TTilt Tilt() const { return {FTiltInput, FTiltCoefficient}; }
  double TiltedFlow() const { return FTilted; }
  void SetTiltedFlow(double tilted) { FTilted = tilted; }

 private:
  double FSampleRateHz;
  TGlottalShape FShape;
  TUniformNoise FJitterNoise;
  double FTiltCoefficient;
  double FTiltInput;  // 1 - FTiltCoefficient
  double FPeriodSamples = 0.0;
  double FOpenSamples = 0.0;
  double FPosition = 0.0;  // samples since the pulse began
  double FA = 0.0;         // a of U(t), per sample squared
  double FACubic = 0.0;    // b = a / To
  double FTilted = 0.0;
  double FElapsedSamples = 0.0;  // since the source started: the flutter's time

  void StartPulse(double f0Hz);

  // RunUntilted's vectors: eight samples, and whether the glottis is open at each, as bools.
  static constexpr std::size_t kLanes = 8;
  using TVec = double __attribute__((vector_size(kLanes * sizeof(double))));
  using TOpen = std::uint8_t __attribute__((vector_size(kLanes)));
  static_assert(sizeof(bool) == 1);
  static constexpr TVec kSteps = {0, 1, 2, 3, 4, 5, 6, 7};
};

inline double TGlottalSource::Step(double f0Hz) {
  if (FPosition >= FPeriodSamples) StartPulse(f0Hz);
  double flow = 0.0;
  if (FPosition < FOpenSamples) {
    const double t = FPosition;
    flow = FA * t * t - FACubic * t * t * t;
  }
  FPosition += 1.0;
  FElapsedSamples += 1.0;
  FTilted = FTiltInput * flow + FTiltCoefficient * FTilted;
  return FTilted;
}

template <typename TPitch>
inline void TGlottalSource::RunUntilted(std::size_t n, const TPitch& f0Hz, double* flow,
                                        bool* open) {
  for (std::size_t i = 0; i < n;) {
    if (FPosition >= FPeriodSamples) StartPulse(f0Hz(i));
    // The samples left of the pulse, at least the one that Step would make: position + k <
    // period. Position is a whole number, and period - position is exact.
    const double left = FPeriodSamples - FPosition;
    std::size_t count = n - i;
    if (left < double(count)) {
      count = static_cast<std::size_t>(std::max(left, 0.0));
      if (double(count) < left || count == 0) ++count;
    }
    const double position = FPosition, openSamples = FOpenSamples, a = FA, aCubic = FACubic;
    std::size_t k = 0;
    // Eight samples a vector, without a branch: the positions are whole numbers, exact.
    for (; k + kLanes <= count; k += kLanes) {
      const TVec t = (position + double(k)) + kSteps;
      const TVec value = a * t * t - aCubic * t * t * t;
      const TVec shut = {};
      const TVec pulse = t < openSamples ? value : shut;
      std::memcpy(flow + i + k, &pulse, sizeof pulse);
      const TOpen isOpen = __builtin_convertvector(t + 1.0 < openSamples, TOpen) & 1;
      std::memcpy(open + i + k, &isOpen, sizeof isOpen);
    }
    for (; k < count; ++k) {
      const double t = position + double(k);
      flow[i + k] = t < openSamples ? a * t * t - aCubic * t * t * t : 0.0;
      open[i + k] = t + 1.0 < openSamples;
    }
    FPosition += double(count);
    FElapsedSamples += double(count);
    i += count;
  }
}

}  // namespace tellora::voice
