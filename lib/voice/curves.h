#pragma once
// The shapes that both voices give a source or a formant over time.

#include <algorithm>

namespace tellora::voice {

// 0 before t0, 1 after t1, a straight line between.
inline double Ramp(double t, double t0, double t1) {
  if (t <= t0) return 0.0;
  if (t >= t1) return 1.0;
  return (t - t0) / (t1 - t0);
}

// 1 from start to end, rising over riseMs after start and falling over fallMs before end; 0
// outside.
inline double Window(double t, double start, double end, double riseMs, double fallMs) {
  if (t < start || t > end) return 0.0;
  return std::min(Ramp(t, start, start + riseMs), 1.0 - Ramp(t, end - fallMs, end));
}

// 0 to 1 as u goes from 0 to 1, level at both ends (a cubic); 0 below, 1 above.
inline double SmoothStep(double u) {
  u = std::clamp(u, 0.0, 1.0);
  return u * u * (3.0 - 2.0 * u);
}

}  // namespace tellora::voice
