// The 64 samples as the build makes them: the generator is run into temporary folders and its
// files are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

#include <unistd.h>

#include "pitch.h"
#include "speech/allophones.h"
#include "speech/wav_file.h"
#include "voice/allophone_plan.h"
#include "voice/allophone_sample.h"
#include "voice/allophone_table.h"

using namespace tellora;
using namespace tellora::voice;
using tellora::voice::test::PeriodOf;
namespace fs = std::filesystem;

namespace {

class GeneratedVoice : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = fs::temp_directory_path() / ("tellora-voice-" + std::to_string(::getpid()));
    Generate(folder / "first");
    Generate(folder / "second");
    for (const TAllophoneRow& row : LoadAllophoneTable(TELLORA_ALLOPHONE_TABLE))
      rows[row.name] = row;
  }
  static void TearDownTestSuite() { fs::remove_all(folder); }

  static void Generate(const fs::path& to) {
    const std::string command = std::string("'") + TELLORA_VOICEGEN + "' '" +
                                TELLORA_ALLOPHONE_TABLE + "' '" + to.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  static std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static TWavData Sample(const std::string& name) {
    return ReadWav((folder / "first" / (name + ".wav")).string());
  }

  static inline fs::path folder;
  static inline std::map<std::string, TAllophoneRow> rows;
};

TEST_F(GeneratedVoice, WritesOneFilePerAllophoneOfItsPlayedDuration) {
  ASSERT_EQ(rows.size(), 64u);
  // Sounds and pauses play at two thirds of the data sheet's duration; stops keep theirs.
  const std::map<std::string, int> playedMs = {{"IY", 167},  {"ZZ", 140}, {"NN1", 93},
                                               {"TT2", 140}, {"CH", 190}, {"PA5", 133}};
  for (const auto& [name, ms] : playedMs) EXPECT_EQ(PlayedDurationMs(rows.at(name)), ms) << name;
  // A sample that ends voiced ends at the glottal pulse nearest its nominal end.
  const double halfPeriodMs = 0.5 * 1.02 * 1000.0 / kJoinF0Hz;
  for (const char* name : tellora::kAllophoneNames) {
    SCOPED_TRACE(name);
    const TWavData wav = Sample(name);
    EXPECT_EQ(wav.sampleRateHz, kSampleRateHz);
    const double seconds = double(wav.samples.size()) / wav.sampleRateHz;
    EXPECT_NEAR(seconds * 1000.0, PlayedDurationMs(rows.at(name)), halfPeriodMs);
  }
}

TEST_F(GeneratedVoice, PausesAreSilenceOfTwoThirdsTheDataSheetLengths) {
  const std::map<std::string, int> pauseMs = {
      {"PA1", 7}, {"PA2", 20}, {"PA3", 33}, {"PA4", 67}, {"PA5", 133}};
  for (const auto& [name, ms] : pauseMs) {
    const TWavData wav = Sample(name);
    EXPECT_EQ(wav.samples.size(), size_t(SampleCount(ms))) << name;
    EXPECT_TRUE(std::all_of(wav.samples.begin(), wav.samples.end(), [](auto s) { return s == 0; }))
        << name;
  }
}

TEST_F(GeneratedVoice, TwoRunsGiveTheSameBytes) {
  for (const char* name : tellora::kAllophoneNames) {
    const std::string file = std::string(name) + ".wav";
    EXPECT_EQ(Bytes(folder / "first" / file), Bytes(folder / "second" / file)) << name;
  }
}

// Samples are played end to end with nothing between them: each must start and end at zero,
// stay clear of full scale and carry no offset.
TEST_F(GeneratedVoice, SamplesJoinCleanly) {
  for (const char* name : tellora::kAllophoneNames) {
    SCOPED_TRACE(name);
    const std::vector<std::int16_t>& s = Sample(name).samples;
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front(), 0);
    EXPECT_EQ(s.back(), 0);
    double sum = 0.0;
    int peak = 0;
    for (std::int16_t v : s) sum += v, peak = std::max(peak, std::abs(int(v)));
    EXPECT_LT(peak, 32000) << "clips";
    EXPECT_LT(std::abs(sum / double(s.size())), 0.002 * 32768) << "DC offset";
  }
}

// Phrases as the letter rules spell them, with the word gaps shortened to PA3 so that joins
// between words meet silence as they do in speech.
// clang-format off
const char* const kPhrases[] = {
    "DH1 IY PA3 MM AE NN1 PA3 ER1 AE NN1 PA3 HH1 OW MM PA3 IY VV IH NN1 IH NG",
    "HH1 EH LL OW PA3 WW AA ZZ PA3 DH1 XR PA3 MM AX NN1 DD2 EY",
    "GG1 IH VV PA3 BB2 IH GG3 PA3 YY2 EH LL OW PA3 DD2 AO GG3 PA3 WW AR MM PA3 BB2 AE TH",
    "WW IY PA3 AO LL WW EY SS PA3 JH OY NN1 PA3 AX DH2 ER2 ZZ PA3 NN2 EH VV ER1 PA3 AX LL OW NN1",
    "HH2 UW2 PA3 WH AY TT2 PA3 RR1 EH DD1 PA3 KK1 YY1 UW1 TT2 PA3 BB1 EL PA3 GG2 OW LL DD1",
    "PP LL EH ZH ER1 PA3 AW ER1 PA3 RR2 UH MM PA3 YR PA3 OR PA3 ER1 AY ZZ PA3 NN1 OY ZZ",
};
// clang-format on

// Sounds whose voice runs up to the start (or the end) of their sample.
bool StartsVoiced(const TAllophoneRow& row) {
  switch (row.kind) {
    case TSoundKind::Vowel:
    case TSoundKind::Nasal:
    case TSoundKind::Liquid: return true;
    case TSoundKind::Fricative: return row.voicingDb > 0;
    default: return false;
  }
}

bool EndsVoiced(const TAllophoneRow& row) {
  switch (row.kind) {
    case TSoundKind::Aspirate:
    case TSoundKind::AspiratedGlide: return true;
    case TSoundKind::Stop: return row.tailMs > 0;
    case TSoundKind::Affricate: return row.voicingDb > 0;
    default: return StartsVoiced(row);
  }
}

double Rms(const std::vector<std::int16_t>& s, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(to - from));
}

int LargestStep(const std::vector<std::int16_t>& s) {
  int largest = 0;
  for (size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
  return largest;
}

// Played end to end, a voiced sound runs on into the next without a gap in its level, and no
// join jumps further than the waveform jumps inside its two samples.
TEST_F(GeneratedVoice, PhrasesJoinWithoutGapsOrClicks) {
  const size_t ms = kSampleRateHz / 1000;
  for (const char* phrase : kPhrases) {
    std::istringstream names(phrase);
    std::vector<std::string> sounds{std::istream_iterator<std::string>(names), {}};
    for (size_t k = 0; k + 1 < sounds.size(); ++k) {
      SCOPED_TRACE(sounds[k] + " " + sounds[k + 1]);
      const std::vector<std::int16_t>& a = Sample(sounds[k]).samples;
      const std::vector<std::int16_t>& b = Sample(sounds[k + 1]).samples;
      EXPECT_LE(std::abs(b.front() - a.back()), std::max(LargestStep(a), LargestStep(b)));
      if (!EndsVoiced(rows.at(sounds[k])) || !StartsVoiced(rows.at(sounds[k + 1]))) continue;

      // The level of each side 5 to 25 ms from the join; near zero is 20 dB under the quieter.
      const double quiet =
          std::min(Rms(a, a.size() - 25 * ms, a.size() - 5 * ms), Rms(b, 5 * ms, 25 * ms));
      std::vector<std::int16_t> join(a.end() - 10 * ms, a.end());
      join.insert(join.end(), b.begin(), b.begin() + 10 * ms);
      size_t run = 0, longest = 0;
      for (size_t i = 0; i + ms <= join.size(); ++i) {
        run = Rms(join, i, i + ms) < 0.1 * quiet ? run + 1 : 0;
        longest = std::max(longest, run);
      }
      EXPECT_LE(longest, ms) << "near-zero for " << 1000.0 * longest / kSampleRateHz << " ms";
    }
  }
}

// The burst of a stop: from its release to the burst's end.
std::vector<double> Burst(const std::vector<std::int16_t>& pcm, const TAllophoneRow& row) {
  const int release = PlayedDurationMs(row) - row.releaseMs - row.aspirationMs - row.tailMs;
  const size_t from = SampleCount(release), to = SampleCount(release + row.releaseMs);
  return std::vector<double>(pcm.begin() + from, pcm.begin() + to);
}

// The power at one frequency of a Hann-windowed stretch.
double PowerAt(const std::vector<double>& x, double hz) {
  std::complex<double> sum = 0.0;
  for (size_t n = 0; n < x.size(); ++n) {
    const double hann =
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(n) / double(x.size() - 1));
    sum += x[n] * hann * std::polar(1.0, -2.0 * std::numbers::pi * hz * double(n) / kSampleRateHz);
  }
  return std::norm(sum);
}

// Power-weighted mean frequency below 8 kHz of a Hann-windowed stretch.
double SpectralCentreHz(const std::vector<double>& x) {
  double weighted = 0.0, total = 0.0;
  for (double hz = 50.0; hz < 8000.0; hz += 50.0) {
    const double power = PowerAt(x, hz);
    weighted += hz * power;
    total += power;
  }
  return weighted / total;
}

double LevelDb(const std::vector<double>& x) {
  double sum = 0.0;
  for (double v : x) sum += v * v;
  return 10.0 * std::log10(sum / double(x.size()));
}

// Bursts carry the place of a stop: labial ones weak and low, alveolar ones high, velar ones
// compact in between, and higher before front vowels than before back ones.
TEST_F(GeneratedVoice, BurstsHaveThePlaceOfTheirStop) {
  // clang-format off
  const std::map<std::string, std::vector<std::string>> places = {
      {"labial", {"PP", "BB1", "BB2"}},
      {"velar", {"KK1", "KK2", "KK3", "GG1", "GG2", "GG3"}},
      {"alveolar", {"TT1", "TT2", "DD1", "DD2"}}};
  // clang-format on
  std::map<std::string, double> centre, level;
  for (const auto& [place, stops] : places)
    for (const std::string& name : stops) {
      const std::vector<double> burst = Burst(Sample(name).samples, rows.at(name));
      centre[name] = SpectralCentreHz(burst);
      level[name] = LevelDb(burst);
    }
  auto mean = [&](std::map<std::string, double>& of, const std::string& place) {
    double sum = 0.0;
    for (const std::string& name : places.at(place)) sum += of[name];
    return sum / double(places.at(place).size());
  };
  EXPECT_LT(mean(centre, "labial"), mean(centre, "velar"));
  EXPECT_LT(mean(centre, "velar"), mean(centre, "alveolar"));
  for (const std::string& labial : places.at("labial")) {
    for (const std::string& alveolar : places.at("alveolar")) {
      EXPECT_LT(centre[labial], centre[alveolar]) << labial << " " << alveolar;
      EXPECT_LT(level[labial], level[alveolar] - 6.0) << labial << " " << alveolar;
    }
    for (const std::string& velar : places.at("velar"))
      EXPECT_LT(level[labial], level[velar] - 6.0) << labial << " " << velar;
  }
  for (const char* front : {"KK1", "GG1"})
    for (const char* back : {"KK3", "GG2"})
      EXPECT_GT(centre[front], centre[back]) << front << " " << back;
}

// /h/ is the breath that starts the vowel after it, so it is shorter than any vowel it comes
// before: HH1 before front vowels, HH2 before back ones.
TEST_F(GeneratedVoice, AspiratesAreShorterThanTheirVowels) {
  // clang-format off
  const std::map<std::string, std::vector<std::string>> follows = {
      {"HH1", {"IY", "IH", "EY", "EH", "AE", "YR", "XR"}},
      {"HH2", {"UW2", "UH", "OW", "OY", "AO", "OR", "AR"}}};
  // clang-format on
  for (const auto& [aspirate, vowels] : follows)
    for (const std::string& vowel : vowels)
      EXPECT_LT(Sample(aspirate).samples.size(), Sample(vowel).samples.size())
          << aspirate << " " << vowel;
}

// The share of a Hann-windowed stretch's power below 8 kHz that lies between two frequencies.
double PowerShare(const std::vector<double>& x, double fromHz, double toHz) {
  double inBand = 0.0, total = 0.0;
  // Steps fine enough to see each harmonic of the voice, which falls between coarser ones.
  for (double hz = 5.0; hz < 8000.0; hz += 10.0) {
    const double power = PowerAt(x, hz);
    total += power;
    if (hz >= fromHz && hz < toHz) inBand += power;
  }
  return inBand / total;
}

// The voiced "th" and v are mostly voicing, with weak noise below the band of s and sh; s is
// mostly noise in that band.
TEST_F(GeneratedVoice, VoicedThAndVAreMostlyVoicing) {
  for (const char* name : {"DH1", "DH2", "VV"}) {
    const std::vector<std::int16_t>& pcm = Sample(name).samples;
    const std::vector<double> x(pcm.begin(), pcm.end());
    EXPECT_GT(PowerShare(x, 0.0, 1000.0), 0.8) << name;
    EXPECT_LT(PowerShare(x, 4000.0, 8000.0), 0.1) << name;
  }
  const std::vector<std::int16_t>& s = Sample("SS").samples;
  EXPECT_GT(PowerShare(std::vector<double>(s.begin(), s.end()), 4000.0, 8000.0), 0.5);
}

// The pitch of a stretch starting at from, between 90 and 200 Hz.
double PitchHz(const std::vector<std::int16_t>& s, size_t from, size_t length) {
  return PeriodOf(s, from, length, kSampleRateHz, 90.0, 200.0).hz;
}

// Each vowel carries an accent: its pitch rises toward its middle and comes back to the pitch
// every sample joins on.
TEST_F(GeneratedVoice, VowelsRiseToAnAccentAndReturnToTheJoinPitch) {
  const size_t window = 15 * kSampleRateHz / 1000;
  for (const char* name : {"IY", "EY", "OW", "AY"}) {
    SCOPED_TRACE(name);
    const std::vector<std::int16_t>& s = Sample(name).samples;
    const std::vector<std::int16_t> backwards(s.rbegin(), s.rend());
    const double start = PitchHz(s, 0, window), end = PitchHz(backwards, 0, window);
    EXPECT_NEAR(start, kJoinF0Hz, 5.0);
    EXPECT_NEAR(end, kJoinF0Hz, 5.0);
    // Two semitones and more over both ends.
    EXPECT_GT(PitchHz(s, s.size() / 2 - window / 2, window), 1.12 * std::max(start, end));
  }
}

// The level a row asks for is what its loudest 20 ms reach, the vowels' level and an offset.
TEST_F(GeneratedVoice, VowelsReachTheirRowsLevel) {
  for (const auto& [name, row] : rows) {
    if (row.kind != TSoundKind::Vowel) continue;
    SCOPED_TRACE(name);
    const std::vector<std::int16_t>& pcm = Sample(name).samples;
    const double rms = LoudestRms(std::vector<double>(pcm.begin(), pcm.end())) / 32768.0;
    EXPECT_NEAR(20.0 * std::log10(rms), kVowelLevelDbfs + row.levelDb, 0.5);
  }
}

}  // namespace
