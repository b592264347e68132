// The 64 samples as the build makes them: the generator is run into temporary folders and its
// files are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <unistd.h>

#include "allophone_sample.h"
#include "allophone_table.h"
#include "speech/allophones.h"
#include "wav_file.h"

using namespace tellora::voice;
namespace fs = std::filesystem;

namespace {

class GeneratedVoice : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = fs::temp_directory_path() / ("tellora-voice-" + std::to_string(::getpid()));
    Generate(folder / "first");
    Generate(folder / "second");
    for (const TAllophoneRow& row : LoadAllophoneTable(TELLORA_ALLOPHONE_TABLE)) rows[row.name] = row;
  }
  static void TearDownTestSuite() { fs::remove_all(folder); }

  static void Generate(const fs::path& to) {
    const std::string command =
        std::string("'") + TELLORA_VOICEGEN + "' '" + TELLORA_ALLOPHONE_TABLE + "' '" + to.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  static std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static TWavData Sample(const std::string& name) { return ReadWav((folder / "first" / (name + ".wav")).string()); }

  static inline fs::path folder;
  static inline std::map<std::string, TAllophoneRow> rows;
};

TEST_F(GeneratedVoice, WritesOneFilePerAllophoneOfItsPlayedDuration) {
  ASSERT_EQ(rows.size(), 64u);
  // Sounds play at two thirds of the data sheet's duration; pauses and stops keep theirs.
  const std::map<std::string, int> playedMs = {{"IY", 167},  {"SS", 60},  {"NN1", 93},
                                               {"TT2", 140}, {"CH", 190}, {"PA5", 200}};
  for (const auto& [name, ms] : playedMs) EXPECT_EQ(PlayedDurationMs(rows.at(name)), ms) << name;
  for (const char* name : tellora::kAllophoneNames) {
    SCOPED_TRACE(name);
    const TWavData wav = Sample(name);
    EXPECT_EQ(wav.sampleRateHz, kSampleRateHz);
    const double seconds = double(wav.samples.size()) / wav.sampleRateHz;
    EXPECT_NEAR(seconds * 1000.0, PlayedDurationMs(rows.at(name)), 0.05);
  }
}

TEST_F(GeneratedVoice, PausesAreSilenceOfTheDataSheetLengths) {
  const std::map<std::string, int> pauseMs = {{"PA1", 10}, {"PA2", 30}, {"PA3", 50}, {"PA4", 100}, {"PA5", 200}};
  for (const auto& [name, ms] : pauseMs) {
    const TWavData wav = Sample(name);
    EXPECT_EQ(wav.samples.size(), size_t(SampleCount(ms))) << name;
    EXPECT_TRUE(std::all_of(wav.samples.begin(), wav.samples.end(), [](auto s) { return s == 0; })) << name;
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
  const size_t edge = kSampleRateHz / 2000;  // 0.5 ms
  for (const char* name : tellora::kAllophoneNames) {
    SCOPED_TRACE(name);
    const std::vector<std::int16_t>& s = Sample(name).samples;
    ASSERT_GT(s.size(), 2 * edge);
    EXPECT_EQ(s.front(), 0);
    EXPECT_EQ(s.back(), 0);
    for (size_t i = 0; i < edge; ++i) {
      EXPECT_LT(std::abs(s[i]), 1000);
      EXPECT_LT(std::abs(s[s.size() - 1 - i]), 1000);
    }
    double sum = 0.0;
    int peak = 0;
    for (std::int16_t v : s) sum += v, peak = std::max(peak, std::abs(int(v)));
    EXPECT_LT(peak, 32000) << "clips";
    EXPECT_LT(std::abs(sum / double(s.size())), 0.002 * 32768) << "DC offset";
  }
}

TEST_F(GeneratedVoice, VowelsAreOfLikeLoudness) {
  double quietest = 1.0, loudest = 0.0;
  for (const auto& [name, row] : rows) {
    if (row.kind != TSoundKind::Vowel) continue;
    const std::vector<std::int16_t>& pcm = Sample(name).samples;
    const double rms = LoudestRms(std::vector<double>(pcm.begin(), pcm.end())) / 32768.0;
    quietest = std::min(quietest, rms);
    loudest = std::max(loudest, rms);
  }
  EXPECT_LT(20.0 * std::log10(loudest / quietest), 1.0);
  EXPECT_NEAR(20.0 * std::log10(loudest), kVowelLevelDbfs, 1.0);
}

}  // namespace
