// The filter blocks against their formulas: measured from the impulse response, a resonator
// peaks at its frequency with its bandwidth between the half-power points, has there the gain it
// computes, and passes 0 Hz at unit gain; an antiresonator takes out its frequency and also
// passes 0 Hz at unit gain.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "voice/resonator.h"

using namespace tellora::voice;

namespace {

constexpr double kRateHz = 22050.0;

template <typename Filter>
std::vector<double> ImpulseResponse(Filter filter, int length = 2048) {
  std::vector<double> h(length);
  for (int n = 0; n < length; ++n) h[n] = filter.Step(n == 0 ? 1.0 : 0.0);
  return h;
}

double GainAt(const std::vector<double>& h, double frequencyHz) {
  std::complex<double> sum = 0.0;
  for (size_t n = 0; n < h.size(); ++n)
    sum += h[n] * std::polar(1.0, -2.0 * std::numbers::pi * frequencyHz * double(n) / kRateHz);
  return std::abs(sum);
}

struct TCase {
  double frequencyHz, bandwidthHz;
};

class ResonatorTest : public testing::TestWithParam<TCase> {};

TEST_P(ResonatorTest, PeaksAtItsFrequencyWithItsBandwidth) {
  const TCase c = GetParam();
  TResonator resonator(kRateHz);
  resonator.Set(c.frequencyHz, c.bandwidthHz);
  const std::vector<double> h = ImpulseResponse(resonator);

  EXPECT_NEAR(GainAt(h, 0.0), 1.0, 1e-6);
  EXPECT_NEAR(resonator.PeakGain(), GainAt(h, c.frequencyHz), 1e-6 * resonator.PeakGain());
  double peakHz = 0.0, peak = 0.0;
  for (double f = c.frequencyHz - 2 * c.bandwidthHz; f <= c.frequencyHz + 2 * c.bandwidthHz;
       f += 2.0) {
    const double g = GainAt(h, f);
    if (g > peak) peak = g, peakHz = f;
  }
  EXPECT_NEAR(peakHz, c.frequencyHz, 0.03 * c.frequencyHz + 4.0);

  // Half-power points, found by walking out from the peak.
  double low = peakHz, high = peakHz;
  while (GainAt(h, low) > peak / std::sqrt(2.0)) low -= 2.0;
  while (GainAt(h, high) > peak / std::sqrt(2.0)) high += 2.0;
  EXPECT_NEAR(high - low, c.bandwidthHz, 0.1 * c.bandwidthHz + 4.0);
}

INSTANTIATE_TEST_SUITE_P(Formants, ResonatorTest,
                         testing::Values(TCase{270, 100}, TCase{700, 130}, TCase{1220, 70},
                                         TCase{2200, 200}, TCase{3300, 250}, TCase{5500, 1200}));

TEST(AntiResonatorTest, TakesOutItsFrequencyAndPassesZeroHz) {
  for (const TCase c : {TCase{450, 100}, TCase{1500, 200}}) {
    TAntiResonator zero(kRateHz);
    zero.Set(c.frequencyHz, c.bandwidthHz);
    TResonator pole(kRateHz);
    pole.Set(c.frequencyHz, c.bandwidthHz);
    const std::vector<double> h = ImpulseResponse(zero, 64);
    EXPECT_NEAR(GainAt(h, 0.0), 1.0, 1e-9);
    double deepestHz = 0.0, deepest = 1e9;
    for (double f = c.frequencyHz / 2; f <= c.frequencyHz * 2; f += 2.0)
      if (GainAt(h, f) < deepest) deepest = GainAt(h, f), deepestHz = f;
    EXPECT_NEAR(deepestHz, c.frequencyHz, 0.03 * c.frequencyHz) << c.frequencyHz;
    // The notch is as deep as the resonator of the same setting is high.
    EXPECT_NEAR(GainAt(h, c.frequencyHz) * GainAt(ImpulseResponse(pole), c.frequencyHz), 1.0, 0.01);
  }
}

// A section keeps what it was last set from and computes only what changed: set again, it must
// ring exactly as a section set once.
TEST(ResonatorTest, SetAgainRingsAsIfSetOnce) {
  const TCase settings[] = {{700, 130}, {1220, 130}, {1220, 70}, {700, 130}};
  for (size_t i = 1; i < std::size(settings); ++i) {
    const TCase from = settings[i - 1], to = settings[i];
    TResonator pole(kRateHz), fresh(kRateHz);
    TAntiResonator zero(kRateHz), freshZero(kRateHz);
    pole.Set(from.frequencyHz, from.bandwidthHz);
    zero.Set(from.frequencyHz, from.bandwidthHz);
    pole.Set(to.frequencyHz, to.bandwidthHz);
    zero.Set(to.frequencyHz, to.bandwidthHz);
    fresh.Set(to.frequencyHz, to.bandwidthHz);
    freshZero.Set(to.frequencyHz, to.bandwidthHz);
    EXPECT_EQ(ImpulseResponse(pole, 64), ImpulseResponse(fresh, 64)) << i;
    EXPECT_EQ(ImpulseResponse(zero, 64), ImpulseResponse(freshZero, 64)) << i;
  }
}

TEST(AntiResonatorTest, UndoesTheResonatorOfTheSameSetting) {
  TResonator pole(kRateHz);
  TAntiResonator zero(kRateHz);
  pole.Set(270, 100);
  zero.Set(270, 100);
  for (int n = 0; n < 200; ++n)
    EXPECT_NEAR(zero.Step(pole.Step(n == 0 ? 1.0 : 0.0)), n == 0 ? 1.0 : 0.0, 1e-9);
}

}  // namespace
