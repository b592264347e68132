#include "voice/glottal_source.h"

#include <cmath>
#include <numbers>

namespace tellora::voice {

TGlottalSource::TGlottalSource(double sampleRateHz, std::uint32_t seed)
    : FSampleRateHz(sampleRateHz),
      FJitterNoise(seed),
      FTiltCoefficient(std::exp(-2.0 * std::numbers::pi * kTiltCornerHz / sampleRateHz)) {}

void TGlottalSource::StartPulse(double f0Hz) {
  FPeriodSamples = FSampleRateHz / f0Hz * (1.0 + kJitter * FJitterNoise.Uniform());
  FOpenSamples = kOpenQuotient * FPeriodSamples;
  // The peak of a t^2 - (a / To) t^3 lies at t = 2 To / 3 and is a To^2 * 4 / 27.
  FA = 27.0 / (4.0 * FOpenSamples * FOpenSamples);
  FPosition = 0.0;
}

double TGlottalSource::Step(double f0Hz) {
  if (FPosition >= FPeriodSamples) StartPulse(f0Hz);
  double flow = 0.0;
  if (FPosition < FOpenSamples) {
    const double t = FPosition;
    flow = FA * t * t - (FA / FOpenSamples) * t * t * t;
  }
  FPosition += 1.0;
  FTilted = (1.0 - FTiltCoefficient) * flow + FTiltCoefficient * FTilted;
  return FTilted;
}

}  // namespace tellora::voice
