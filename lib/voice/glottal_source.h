#pragma once
// Voicing: the glottal volume velocity of Klatt's (1980) "natural" source, one pulse per period,
//   U(t) = a t^2 - b t^3  for 0 <= t < To (the open phase),  0 while the glottis is closed,
// with b = a / To so that the flow returns to 0 at closure, and a chosen so that its peak is 1.
// The radiation difference at the synthesizer's output turns the flow into its derivative, whose
// sharp closing step excites the formants. A one-pole low-pass adds the tilt of a natural voice.
// Each period is lengthened or shortened at random by up to the jitter, each pulse's amplitude
// by up to the shimmer, and the pitch wanders slowly by the flutter (Klatt & Klatt 1990: the sum
// of three slow sines), as a speaking person's does.

#include <cstddef>
#include <cstdint>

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

  // The next n samples, as Step(f0Hz(i)) would give them at sample i: sink(i, flow, open) takes
  // each, open what IsOpen gives after it. The source's values stay in registers meanwhile.
  template <typename TPitch, typename TSink>
  void Run(std::size_t n, const TPitch& f0Hz, const TSink& sink);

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

template <typename TPitch, typename TSink>
inline void TGlottalSource::Run(std::size_t n, const TPitch& f0Hz, const TSink& sink) {
  double position = FPosition, elapsed = FElapsedSamples, tilted = FTilted;
  double period = FPeriodSamples, openSamples = FOpenSamples, a = FA, aCubic = FACubic;
  for (std::size_t i = 0; i < n;) {
    if (position >= period) {
      FElapsedSamples = elapsed;
      StartPulse(f0Hz(i));
      position = FPosition, period = FPeriodSamples, openSamples = FOpenSamples;
      a = FA, aCubic = FACubic;
    }
    // To the end of the pulse, with no call that would take the values out of registers.
    for (; i < n && position < period; ++i) {
      double f = 0.0;
      if (position < openSamples) {
        const double t = position;
        f = a * t * t - aCubic * t * t * t;
      }
      position += 1.0;
      elapsed += 1.0;
      tilted = FTiltInput * f + FTiltCoefficient * tilted;
      sink(i, tilted, position < openSamples);
    }
  }
  FPosition = position, FElapsedSamples = elapsed, FTilted = tilted;
}

}  // namespace tellora::voice
