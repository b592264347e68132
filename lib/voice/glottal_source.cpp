#include "voice/glottal_source.h"

#include <cmath>
#include <numbers>

namespace tellora::voice {

TGlottalSource::TGlottalSource(double sampleRateHz, std::uint32_t seed, const TGlottalShape& shape)
    : FSampleRateHz(sampleRateHz),
      FShape(shape),
      FJitterNoise(seed),
      FTiltCoefficient(std::exp(-2.0 * std::numbers::pi * shape.tiltCornerHz / sampleRateHz)),
      FTiltInput(1.0 - FTiltCoefficient) {}

void TGlottalSource::StartPulse(double f0Hz) {
  if (FShape.flutter > 0.0) {
    // Klatt & Klatt's flutter: three sines of 12.7, 7.1 and 4.7 Hz, which never line up.
    const double t = 2.0 * std::numbers::pi * FElapsedSamples / FSampleRateHz;
    f0Hz *=
        1.0 + FShape.flutter / 3.0 * (std::sin(12.7 * t) + std::sin(7.1 * t) + std::sin(4.7 * t));
  }
  FPeriodSamples = FSampleRateHz / f0Hz * (1.0 + FShape.jitter * FJitterNoise.Uniform());
  FOpenSamples = kOpenQuotient * FPeriodSamples;
  // The peak of a t^2 - (a / To) t^3 lies at t = 2 To / 3 and is a To^2 * 4 / 27.
  FA = 27.0 / (4.0 * FOpenSamples * FOpenSamples);
  if (FShape.shimmer > 0.0) FA *= 1.0 + FShape.shimmer * FJitterNoise.Uniform();
  FACubic = FA / FOpenSamples;
  FPosition = 0.0;
}

}  // namespace tellora::voice
