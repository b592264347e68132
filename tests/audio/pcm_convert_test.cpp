// Converting samples to a voice's format: channels, and rates through a band-limited resampler.
#include "speech/pcm_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tellora {
namespace {

// One channel of a sine that starts at phase zero, frame i standing for the time i / rateHz. The
// cast does not clip, so the amplitude must stay within 32767.
std::vector<std::int16_t> Tone(double hz, std::uint32_t rateHz, std::size_t frames,
                               double amplitude) {
  std::vector<std::int16_t> tone(frames);
  for (std::size_t i = 0; i < frames; ++i)
    tone[i] = static_cast<std::int16_t>(
        std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rateHz)));
  return tone;
}

// RMS of the middle half, away from the edges where the signal starts and stops.
double MiddleRms(const std::vector<std::int16_t>& samples) {
  // The sum is kept in double because squares such as 10000 * 10000 soon exceed an int. At least
  // two samples are needed, since fewer leave an empty range and a division by zero.
  double sum = 0;
  const std::size_t from = samples.size() / 4, to = samples.size() * 3 / 4;
  for (std::size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
  return std::sqrt(sum / double(to - from));
}

// Counts changes of sign, with 0 taken as positive. A sine changes sign twice in a period, so 500
// periods give about 1000.
int ZeroCrossings(const std::vector<std::int16_t>& samples) {
  int crossings = 0;
  for (std::size_t i = 1; i < samples.size(); ++i)
    crossings += (samples[i - 1] < 0) != (samples[i] < 0);
  return crossings;
}

TEST(ConvertPcm, TheSameFormatGivesTheSamplesUnchanged) {
  const std::vector<std::int16_t> samples = {1, -5, 32767, -32768};
  EXPECT_EQ(ConvertPcm(samples, {22050, 2}, {22050, 2}), samples);
}

// Mixing down takes the mean: (100 + 300) / 2 = 200 and (-7 - 9) / 2 = -8. From three channels to
// two, the third value of the frame is dropped.
TEST(ConvertPcm, ChannelsAreMixedDownRepeatedUpOrTakenInTurn) {
  EXPECT_EQ(ConvertPcm(std::vector<std::int16_t>{100, 300, -7, -9}, {8000, 2}, {8000, 1}),
            (std::vector<std::int16_t>{200, -8}));
  EXPECT_EQ(ConvertPcm(std::vector<std::int16_t>{5, 6}, {8000, 1}, {8000, 2}),
            (std::vector<std::int16_t>{5, 5, 6, 6}));
  EXPECT_EQ(ConvertPcm(std::vector<std::int16_t>{1, 2, 3}, {8000, 3}, {8000, 2}),
            (std::vector<std::int16_t>{1, 2}));
}

TEST(ConvertPcm, ANewRateKeepsLengthPitchAndLevelOfWhatFitsBelowItsNyquistFrequency) {
  const struct {
    std::uint32_t fromHz, toHz;
  } cases[] = {{44100, 22050}, {22050, 44100}, {16000, 22050}, {48000, 11025}, {8000, 22050}};
  for (const auto& c : cases) {
    const std::size_t frames = c.fromHz / 2;  // 500 ms
    const auto out = ConvertPcm(Tone(1000, c.fromHz, frames, 10000), {c.fromHz, 1}, {c.toHz, 1});
    // The halves are whole numbers rounded down: 24000 frames at 48000 Hz make 5512.5 at 11025 Hz,
    // and 5512 are expected.
    EXPECT_EQ(out.size(), c.toHz / 2) << c.fromHz << " to " << c.toHz;
    // The RMS of a sine is its amplitude over the square root of 2, here about 7071.
    EXPECT_NEAR(MiddleRms(out), 10000 / std::sqrt(2.0), 100) << c.fromHz << " to " << c.toHz;
    EXPECT_NEAR(ZeroCrossings(out), 1000, 2) << c.fromHz << " to " << c.toHz;  // 1 kHz for 500 ms
  }
}

TEST(ConvertPcm, WhatLiesAboveTheNewNyquistFrequencyIsFilteredOutNotFoldedBack) {
  // 9 kHz at 44.1 kHz would fold to 7 kHz at 16 kHz; it must be gone instead (below -50 dB).
  const auto out = ConvertPcm(Tone(9000, 44100, 22050, 20000), {44100, 1}, {16000, 1});
  // The bound works out at about 45: 14142, the RMS of the unfiltered tone, times 0.00316 for -50
  // dB.
  EXPECT_LT(MiddleRms(out), 20000 / std::sqrt(2.0) * std::pow(10.0, -50.0 / 20));
}

}  // namespace
}  // namespace tellora
