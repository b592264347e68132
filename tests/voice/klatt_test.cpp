// A frame moves to the next on a straight line. The synthesizer's emphasis lifts the glottal
// pulses' falling spectrum; aspiration can be kept out of it, which leaves the noise as flat as it
// comes. A frame's tilt and noise corner shape their sources. Filters set again sound as if set
// once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

#include "voice/klatt_synth.h"

using namespace tellora::voice;

namespace {

constexpr double kRateHz = 22050.0;

// Power of a steady frame's output at a frequency, averaged over many blocks.
double PowerAt(TKlattSynth& synth, const TVoiceFrame& frame, double frequencyHz) {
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

// Power of steady aspiration through a neutral tract at a frequency.
double AspirationPowerAt(TKlattSynth::TAspiration aspiration, double frequencyHz) {
  TKlattSynth::TStyle style = TKlattSynth::kSampleStyle;
  style.aspiration = aspiration;
  TKlattSynth synth(kRateHz, 7, style);
  TVoiceFrame frame;
  frame.aspirationGain = 0.1;
  return PowerAt(synth, frame, frequencyHz);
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

// The parallel formants take the cascade's frequencies: frication through F3 alone peaks at F3,
// and follows it when it moves.
TEST(KlattSynthTest, ParallelFormantFollowsTheCascade) {
  TKlattSynth synth(kRateHz, 5);
  TVoiceFrame frame;
  frame.fricationGain = 0.1;
  frame.parallelGains[1] = 1.0;
  for (const double f3 : {2500.0, 1800.0, 2500.0}) {
    frame.formants[2].frequencyHz = f3;
    const double peak = PowerAt(synth, frame, f3);
    EXPECT_GT(peak, 10.0 * PowerAt(synth, frame, f3 - 600.0)) << f3;
    EXPECT_GT(peak, 10.0 * PowerAt(synth, frame, f3 + 600.0)) << f3;
  }
}

// Every source on and every filter moved: the filters keep what they were set from and compute
// only what changed, so setting them twice must leave nothing of the first setting behind.
TEST(KlattSynthTest, FiltersSetAgainSoundAsIfSetOnce) {
  TVoiceFrame first;
  first.voicingGain = first.quasiSineGain = first.aspirationGain = first.fricationGain = 0.5;
  for (double& gain : first.parallelGains) gain = 0.3;
  first.bypassGain = 0.2;
  first.nasalZeroHz = 450.0;
  TVoiceFrame second = first;
  second.formants[0].frequencyHz = 300.0;  // a frequency alone
  second.formants[2].bandwidthHz = 90.0;   // a bandwidth alone
  second.formants[3] = {3000.0, 200.0};    // both
  second.nasalZeroHz = 300.0;
  for (const auto* frame : {&first, &second}) {
    TKlattSynth once(kRateHz, 3), twice(kRateHz, 3);
    twice.SetFilters(frame == &first ? second : first);
    twice.SetFilters(*frame);
    once.SetFilters(*frame);
    once.SetSources(*frame);
    twice.SetSources(*frame);
    for (int n = 0; n < 2000; ++n) ASSERT_EQ(once.Step(), twice.Step()) << n;
  }
}

// A frame's tilt lowers the voicing by its decibels at 3 kHz and leaves the low band; its noise
// corner darkens the noise above it and leaves the band below.
TEST(KlattSynthTest, TiltAndNoiseCornerShapeTheirSources) {
  auto dbOf = [](const TVoiceFrame& frame, const TVoiceFrame& against, double hz) {
    TKlattSynth a(kRateHz, 4), b(kRateHz, 4);
    return 10.0 * std::log10(PowerAt(a, frame, hz) / PowerAt(b, against, hz));
  };
  TVoiceFrame voiced;
  voiced.f0Hz = 100.0;
  voiced.voicingGain = 0.5;
  TVoiceFrame tilted = voiced;
  tilted.tiltDb = 6.0;
  EXPECT_NEAR(dbOf(tilted, voiced, 3000.0), -6.0, 1.0);
  EXPECT_NEAR(dbOf(tilted, voiced, 300.0), 0.0, 1.0);

  TVoiceFrame noise;
  noise.fricationGain = 0.1;
  noise.bypassGain = 1.0;
  TVoiceFrame cornered = noise;
  cornered.noiseCornerHz = 2000.0;
  EXPECT_LT(dbOf(cornered, noise, 8000.0), -20.0);
  EXPECT_NEAR(dbOf(cornered, noise, 300.0), 0.0, 1.0);
}

// A frame of its own at every block: each formant, the nasal zero and every source moves, and
// voicing, aspiration and frication come and go.
TVoiceFrame MovingFrame(int block) {
  TVoiceFrame f;
  const double phase = 0.37 * block;
  f.f0Hz = 110.0 + 30.0 * std::sin(phase);
  f.voicingGain = block % 7 < 5 ? 0.6 + 0.2 * std::sin(1.3 * phase) : 0.0;
  f.quasiSineGain = block % 5 == 0 ? 0.3 : 0.0;
  f.aspirationGain = block % 3 == 0 ? 0.2 : 0.05;
  f.fricationGain = block % 4 < 2 ? 0.8 : 0.0;
  for (int i = 0; i < 5; ++i) {
    f.formants[i].frequencyHz = (500.0 + 1000.0 * i) * (1.0 + 0.1 * std::sin(phase + i));
    f.formants[i].bandwidthHz = (60.0 + 40.0 * i) * (1.0 + 0.2 * std::cos(phase - i));
    f.parallelGains[i] = 0.2 + 0.1 * std::sin(phase * (i + 1));
  }
  f.nasalZeroHz = block % 6 < 3 ? 270.0 : 450.0 + 50.0 * std::sin(phase);
  f.bypassGain = 0.1 * (block % 2);
  f.tiltDb = block % 8 < 4 ? 0.0 : 3.0 + std::sin(phase);
  return f;
}

// A breathy, irregular style with four high poles, flat aspiration and another emphasis.
constexpr TFormant kWideHighPoles[] = {{5200, 800}, {6200, 1000}, {7200, 1200}, {8200, 1400}};
constexpr TKlattSynth::TStyle kBreathyStyle = {
    {.jitter = 0.02, .shimmer = 0.12, .flutter = 0.01, .tiltCornerHz = 7000.0},
    0.4,
    TKlattSynth::TAspiration::Flat,
    0.25,
    kWideHighPoles};

// Block by block, on every vector unit: the same samples as sample by sample, kLatency later.
TEST(KlattSynthTest, BlocksGiveTheSamplesOfStepsLater) {
  constexpr int kBlock = 16, kBlocks = 400;
  for (const TKlattSynth::TStyle& style : {TKlattSynth::kSampleStyle, kBreathyStyle}) {
    TKlattSynth stepped(kRateHz, 9, style);
    std::vector<double> expected(TKlattSynth::kLatency, 0.0);
    for (int b = 0; b < kBlocks; ++b) {
      const TVoiceFrame start = MovingFrame(b), end = MovingFrame(b + 1);
      stepped.SetFilters(start);
      for (int i = 0; i < kBlock; ++i) {
        TVoiceFrame sources;
        InterpolateSources(start, end, double(i) / kBlock, sources);
        stepped.SetSources(sources);
        expected.push_back(stepped.Step());
      }
    }
    using TUnit = TKlattSynth::TVectorUnit;
    for (const auto unit : {TUnit::Portable, TUnit::Avx2, TUnit::Avx512}) {
      if (unit == TUnit::Avx2 && !__builtin_cpu_supports("avx2")) continue;
      if (unit == TUnit::Avx512 &&
          !(__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")))
        continue;
      TKlattSynth blocked(kRateHz, 9, style);
      std::vector<double> got(kBlock * kBlocks);
      for (int b = 0; b < kBlocks; ++b)
        blocked.RenderBlock(MovingFrame(b), MovingFrame(b + 1),
                            std::span(got).subspan(b * kBlock, kBlock), unit);
      for (std::size_t n = 0; n < got.size(); ++n)
        ASSERT_EQ(got[n], expected[n]) << "sample " << n << ", unit " << int(unit);
    }
  }
}

}  // namespace

namespace {

// The noise made ahead by chains side by side is the one xorshift32 sequence, four draws a
// sample, read by Step or by a reader alike, across many refills and with seed 0 mapped.
TEST(NoiseSourceTest, ChainsSideBySideMakeTheOneSequence) {
  for (const std::uint32_t seed : {0u, 1u, 2654435761u}) {
    std::uint32_t state = NoiseSeed(seed);
    double lowPassed = 0.0;
    std::vector<double> expected;
    for (int n = 0; n < 1000; ++n) {
      std::int64_t k = 0;
      for (int draw = 0; draw < 4; ++draw) {
        state = Xorshift32(state);
        k += static_cast<std::int32_t>(state ^ 0x80000000u);
      }
      lowPassed = static_cast<double>(k) / 2147483648.0 * 0.1 + 0.9 * lowPassed;
      expected.push_back(lowPassed);
    }
    TNoiseSource stepped(seed), read(seed);
    std::size_t n = 0;
    for (std::size_t chunk = 1; n < expected.size(); chunk = chunk % 64 + 7) {
      const std::size_t count = std::min(chunk, expected.size() - n);
      read.Reserve(count);
      TNoiseSource::TReader reader(read);
      for (std::size_t i = 0; i < count; ++i, ++n) {
        ASSERT_EQ(stepped.Step(), expected[n]) << "seed " << seed << ", sample " << n;
        ASSERT_EQ(reader.Step(), expected[n]) << "seed " << seed << ", sample " << n;
      }
    }
  }
}

}  // namespace
