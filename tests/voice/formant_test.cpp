// Vowels rendered from the table have their formants where the table puts them, measured by a
// peak pick on the LPC envelope of the vowel's middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "lpc.h"
#include "voice/allophone_plan.h"
#include "voice/allophone_sample.h"
#include "voice/allophone_table.h"

using namespace tellora::voice;
using namespace tellora::voice::test;

namespace {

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
  const std::vector<double> peaks = EnvelopePeaks(Lpc(stretch), 3000.0, kSampleRateHz);
  ASSERT_GE(peaks.size(), 2u);
  const double resolutionHz = 0.5 * (kJoinF0Hz + kAccentHz);
  for (int i = 0; i < 2; ++i)
    EXPECT_NEAR(peaks[i], row.onset[i].frequencyHz,
                std::max(0.1 * row.onset[i].frequencyHz, resolutionHz))
        << "F" << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Vowels, VowelFormantTest,
                         testing::Values("IY", "EH", "AE", "AA", "AO", "UH", "AX", "ER2"));

}  // namespace
