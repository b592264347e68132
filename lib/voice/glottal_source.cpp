#include "voice/glottal_source.h"

#include <cmath>
#include <numbers>

namespace tellora::voice {

TGlottalSource::TGlottalSource(double sampleRateHz, std::uint32_t seed)
    : FSampleRateHz(sampleRateHz),
      FJitterNoise(seed),
      FTiltCoefficient(std::exp(-2.0 * std::numbers::pi * kTiltCornerHz / sampleRateHz)),
      FTiltInput(1.0 - FTiltCoefficient) {}

void TGlottalSource::StartPulse(double f0Hz) {
  FPeriodSamples = FSampleRateHz / f0Hz * (1.0 + kJitter * FJitterNoise.Uniform());
  FOpenSamples = kOpenQuotient * FPeriodSamples;
  // The peak of a t^2 - (a / To) t^3 lies at t = 2 To / 3 and is a To^2 * 4 / 27.
  FA = 27.0 / (4.0 * FOpenSamples * FOpenSamples);
  FACubic = FA / FOpenSamples;
  FPosition = 0.0;
}

}  // namespace tellora::voice
