// The synthesizer's emphasis lifts the glottal pulses' falling spectrum; aspiration can be kept
// out of it, which leaves the noise as flat as it comes.
#include <gtest/gtest.h>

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

}  // namespace
