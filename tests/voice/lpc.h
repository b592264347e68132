/*
 * Lpc fits an all-pole filter to a stretch of samples, and EnvelopePeaks scans that filter's gain
 * on a 10 Hz grid for local maxima, so the rate passed to it must be that of the samples.
 */
#pragma once
// Formants measured on rendered audio: peaks of the LPC envelope.

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace tellora::voice::test {

inline constexpr int kLpcOrder = 24;

// Autocorrelation LPC (Levinson-Durbin) over a Hann-windowed, pre-emphasized stretch.
inline std::vector<double> Lpc(const std::vector<double>& x) {
  std::vector<double> w(x.size());
  // Sample 0 has no predecessor to difference with; its weight stays zero, as the window would
  // make it.
  for (size_t n = 1; n < x.size(); ++n) {
    const double hann =
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(n) / double(x.size() - 1));
    w[n] = (x[n] - 0.9 * x[n - 1]) * hann;
  }
  std::vector<double> r(kLpcOrder + 1, 0.0);
  for (int k = 0; k <= kLpcOrder; ++k)
    for (size_t n = k; n < w.size(); ++n) r[k] += w[n] * w[n - k];
  std::vector<double> a(kLpcOrder + 1, 0.0);
  a[0] = 1.0;
  double error = r[0];
  for (int i = 1; i <= kLpcOrder; ++i) {
    double acc = r[i];
    for (int j = 1; j < i; ++j) acc += a[j] * r[i - j];
    // A silent stretch has zero error here, which turns the coefficients into NaN.
    const double k = -acc / error;
    // The update reads a[j] and a[i - j] from the previous order, so it writes to a copy.
    std::vector<double> next = a;
    for (int j = 1; j < i; ++j) next[j] = a[j] + k * a[i - j];
    next[i] = k;
    a = next;
    error *= 1.0 - k * k;
  }
  return a;
}

// Frequencies of the envelope's peaks below maxHz, lowest first.
inline std::vector<double> EnvelopePeaks(const std::vector<double>& a, double maxHz,
                                         double rateHz) {
  auto envelope = [&](double hz) {
    std::complex<double> sum = 0.0;
    for (size_t k = 0; k < a.size(); ++k)
      sum += a[k] * std::polar(1.0, -2.0 * std::numbers::pi * hz * double(k) / rateHz);
    return 1.0 / std::abs(sum);
  };
  std::vector<double> peaks;
  // The uneven comparisons report two equal neighbouring maxima once, at the lower frequency.
  for (double hz = 150.0; hz < maxHz; hz += 10.0)
    if (envelope(hz) > envelope(hz - 10.0) && envelope(hz) >= envelope(hz + 10.0))
      peaks.push_back(hz);
  return peaks;
}

}  // namespace tellora::voice::test
