// A frame moves to the next on a straight line. The synthesizer's emphasis lifts the glottal
// pulses' falling spectrum; aspiration can be kept out of it, which leaves the noise as flat as it
// comes.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "voice/klatt_synth.h"

using namespace tellora::voice;

namespace {

constexpr double kRateHz = 22050.0;

// Power of steady aspiration through a neutral tract at a frequency, averaged over many blocks.
double AspirationPowerAt(TKlattSynth::TAspiration aspiration, double frequencyHz) {
  TKlattSynth synth(kRateHz, 7, aspiration);
  TVoiceFrame frame;
  frame.aspirationGain = 0.1;
  synth.SetFilters(frame);
  synth.SetSources(frame);
  constexpr int kBlock = 256, kBlocks = 200;
  double power = 0.0;
  for (int b = 0; b < kBlocks; ++b) {
    std::complex<double> sum = 0.0;
    for (int n = 0; n < kBlock; ++n)
      sum += synth.Step() * std::polar(1.0, -2.0 * std::numbers::pi * frequencyHz * n / kRateHz);
    power += std::norm(sum);
  }
  return power / kBlocks;
}

TEST(KlattSynthTest, FlatAspirationLosesTheEmphasisLiftAtHighFrequencies) {
  auto tiltDb = [](TKlattSynth::TAspiration a) {
    return 10.0 * std::log10(AspirationPowerAt(a, 5000.0) / AspirationPowerAt(a, 500.0));
  };
  // The emphasis lifts 5 kHz by about 11 dB against 500 Hz.
  EXPECT_NEAR(tiltDb(TKlattSynth::TAspiration::Emphasized) - tiltDb(TKlattSynth::TAspiration::Flat),
              11.0, 2.5);
}

// The frame is seen as the doubles it is made of, so that a field added to it, or left out of
// the interpolation, is caught without naming it here.
constexpr std::size_t kFrameValues = sizeof(TVoiceFrame) / sizeof(double);
static_assert(sizeof(TVoiceFrame) == kFrameValues * sizeof(double),
              "TVoiceFrame holds doubles only");
using TFrameValues = std::array<double, kFrameValues>;

TEST(VoiceFrameTest, InterpolationMovesEveryValueInAStraightLine) {
  TFrameValues from{}, to{};
  for (std::size_t i = 0; i < kFrameValues; ++i) {
    from[i] = 10.0 * double(i + 1);
    to[i] = from[i] + double(i + 1);
  }
  const auto a = std::bit_cast<TVoiceFrame>(from), b = std::bit_cast<TVoiceFrame>(to);
  for (const double t : {0.0, 0.25, 1.0}) {
    const auto between = std::bit_cast<TFrameValues>(Interpolate(a, b, t));
    for (std::size_t i = 0; i < kFrameValues; ++i)
      EXPECT_DOUBLE_EQ(between[i], from[i] + t * double(i + 1)) << "value " << i << " at t " << t;
  }
}

}  // namespace
