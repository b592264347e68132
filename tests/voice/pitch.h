#pragma once
// The pitch of rendered audio by autocorrelation.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tellora::voice::test {

struct TPeriod {
  double hz = 0.0;
  double match = -1.0;  // normalised correlation at that period: near 1 where the voice is steady
  double energy = 0.0;  // of the stretch
};

// The period between those of highestHz and lowestHz at which the stretch [from, from + length)
// best matches itself; s must hold a longest period's worth of samples after the stretch.
inline TPeriod PeriodOf(const std::vector<std::int16_t>& s, std::size_t from, std::size_t length,
                        double rateHz, double lowestHz, double highestHz) {
  const auto shortest = static_cast<std::size_t>(rateHz / highestHz);
  const auto longest = static_cast<std::size_t>(rateHz / lowestHz);
  TPeriod best;
  for (std::size_t n = from; n < from + length; ++n) best.energy += double(s[n]) * s[n];
  std::size_t bestLag = shortest;
  for (std::size_t lag = shortest; lag <= longest; ++lag) {
    double sum = 0.0, shifted = 0.0;
    for (std::size_t n = from; n < from + length; ++n) {
      sum += double(s[n]) * s[n + lag];
      shifted += double(s[n + lag]) * s[n + lag];
    }
    const double match = sum / std::sqrt(best.energy * shifted + 1e-9);
    if (match > best.match) best.match = match, bestLag = lag;
  }
  best.hz = rateHz / double(bestLag);
  return best;
}

}  // namespace tellora::voice::test
