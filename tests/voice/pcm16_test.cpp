// Samples to 16-bit PCM round as std::lround does, clamped to +-32767.
#include "voice/pcm16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using tellora::voice::Pcm16;
using tellora::voice::ScaledPcm16;

namespace {

TEST(Pcm16Test, RoundsAsLroundAndClamps) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // clang-format off
  const struct { double scaled; int pcm; } cases[] = {
      {0.0, 0}, {-0.0, 0}, {0.5, 1}, {-0.5, -1}, {1.5, 2}, {-2.5, -3},
      {0.49999999999999994, 0}, {-0.49999999999999994, 0}, {4503599627370495.5, 32767},
      {32766.5, 32767}, {32766.49, 32766}, {-32766.5, -32767}, {32767.0, 32767},
      {-32767.0, -32767}, {40000.0, 32767}, {-1e300, -32767}, {inf, 32767}, {-inf, -32767},
      {nan, -32767},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(Pcm16(c.scaled), c.pcm) << c.scaled;
  for (double x = -40000.0; x <= 40000.0; x += 0.25)
    ASSERT_EQ(Pcm16(x), std::clamp(std::lround(x), -32767L, 32767L)) << x;
}

// A block converted in vectors gives each sample's Pcm16, its last samples (past a multiple of
// four) too.
TEST(Pcm16Test, BlocksConvertAsEachSample) {
  std::vector<double> samples = {std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 0.49999999999999994,
                                 -0.49999999999999994,
                                 4503599627370495.5};
  for (double x = -40000.0; x <= 40000.0; x += 0.25) samples.push_back(x);
  samples.insert(samples.end(), {0.5, -2.5, 1.5});  // and the count no multiple of four
  ASSERT_NE(samples.size() % 4, 0u);
  for (const double scale : {1.0, 0.75}) {
    std::vector<std::int16_t> pcm(samples.size());
    ScaledPcm16(samples.data(), scale, pcm.data(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
      ASSERT_EQ(pcm[i], Pcm16(samples[i] * scale)) << samples[i] << " times " << scale;
  }
}

}  // namespace
