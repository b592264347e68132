// Vowels rendered from the table have their formants where the table puts them, measured by a
// peak pick on the LPC envelope of the vowel's middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "allophone_plan.h"
#include "allophone_sample.h"
#include "allophone_table.h"

using namespace tellora::voice;

namespace {

constexpr int kLpcOrder = 24;

// Autocorrelation LPC (Levinson-Durbin) over a Hann-windowed, pre-emphasized stretch.
std::vector<double> Lpc(const std::vector<double>& x) {
  std::vector<double> w(x.size());
  for (size_t n = 1; n < x.size(); ++n) {
    const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(n) / double(x.size() - 1));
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
    const double k = -acc / error;
    std::vector<double> next = a;
    for (int j = 1; j < i; ++j) next[j] = a[j] + k * a[i - j];
    next[i] = k;
    a = next;
    error *= 1.0 - k * k;
  }
  return a;
}

// Frequencies of the envelope's peaks below maxHz, lowest first.
std::vector<double> EnvelopePeaks(const std::vector<double>& a, double maxHz) {
  auto envelope = [&](double hz) {
    std::complex<double> sum = 0.0;
    for (size_t k = 0; k < a.size(); ++k)
      sum += a[k] * std::polar(1.0, -2.0 * std::numbers::pi * hz * double(k) / kSampleRateHz);
    return 1.0 / std::abs(sum);
  };
  std::vector<double> peaks;
  for (double hz = 150.0; hz < maxHz; hz += 10.0)
    if (envelope(hz) > envelope(hz - 10.0) && envelope(hz) >= envelope(hz + 10.0)) peaks.push_back(hz);
  return peaks;
}

class VowelFormantTest : public testing::TestWithParam<const char*> {};

TEST_P(VowelFormantTest, MeasuredFormantsLieNearTheTargets) {
  TAllophoneRow row;
  for (const TAllophoneRow& r : LoadAllophoneTable(TELLORA_ALLOPHONE_TABLE))
    if (r.name == GetParam()) row = r;
  ASSERT_EQ(row.name, GetParam());

  // A long steady rendering of the vowel's onset target, so the window sees no glide.
  row.durationMs = 300;
  row.offset[0] = row.onset[0];
  row.offset[1] = row.onset[1];
  row.offset[2] = row.onset[2];
  const std::vector<std::int16_t> pcm = RenderAllophone(row);
  const size_t middle = pcm.size() / 2, half = kSampleRateHz / 40;  // 50 ms
  const std::vector<double> stretch(pcm.begin() + middle - half, pcm.begin() + middle + half);

  // The two lowest peaks are F1 and F2. The harmonics sample the envelope only every F0, so a
  // narrow formant between two of them cannot be placed closer than about half of F0.
  const std::vector<double> peaks = EnvelopePeaks(Lpc(stretch), 3000.0);
  ASSERT_GE(peaks.size(), 2u);
  const double resolutionHz = 0.5 * (kJoinF0Hz + kAccentHz);
  for (int i = 0; i < 2; ++i)
    EXPECT_NEAR(peaks[i], row.onset[i].frequencyHz, std::max(0.1 * row.onset[i].frequencyHz, resolutionHz)) << "F" << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Vowels, VowelFormantTest, testing::Values("IY", "EH", "AE", "AA", "AO", "UH", "AX", "ER2"));

}  // namespace
