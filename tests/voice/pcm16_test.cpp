// Samples to 16-bit PCM round as std::lround does, clamped to +-32767.
#include "voice/pcm16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using tellora::voice::Pcm16;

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

}  // namespace
