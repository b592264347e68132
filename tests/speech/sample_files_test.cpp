// Where the voice is found, and which file is each allophone's.
#include "speech/sample_files.h"
#include "tellora/voice.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "wav_fixtures.h"

namespace tellora {
namespace {

using testing::TTempFolder;
using testing::WriteFile;

// Runs in folder, with TELLORA_PHONEMES set to env (unset when null).
class PhonemeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { saved = std::filesystem::current_path(); }
  void TearDown() override {
    std::filesystem::current_path(saved);
    unsetenv("TELLORA_PHONEMES");
  }
  std::string FindFrom(const std::string& cwd, const char* env, const std::string& chosen = "") {
    std::filesystem::current_path(cwd);
    if (env != nullptr)
      setenv("TELLORA_PHONEMES", env, 1);
    else
      unsetenv("TELLORA_PHONEMES");
    return FindPhonemeFolder(chosen);
  }
  std::filesystem::path saved;
  TTempFolder withVoice, without, elsewhere;
};

TEST_F(PhonemeFolderTest, CurrentFolderThenEnvironmentThenInstalledVoice) {
  if (std::filesystem::exists(TELLORA_DATA_DIR "/phonemes")) GTEST_SKIP() << "a voice is installed";
  std::filesystem::create_directory(withVoice / "phonemes");
  const std::string other = elsewhere.Path();
  EXPECT_EQ(FindFrom(withVoice.Path(), nullptr), "phonemes");
  EXPECT_EQ(FindFrom(withVoice.Path(), other.c_str()), "phonemes");
  EXPECT_EQ(FindFrom(without.Path(), other.c_str()), other);
  // A missing folder named by the environment is passed over; the installed voice is the last
  // place tried (not installed here).
  EXPECT_EQ(FindFrom(without.Path(), (other + "/missing").c_str()), "");
  EXPECT_EQ(FindFrom(without.Path(), ""), "");
  const std::string candidates = PhonemeFolderCandidates();
  EXPECT_EQ(candidates.substr(candidates.size() - 23), "/share/tellora/phonemes");
}

TEST_F(PhonemeFolderTest, AFolderTheUserNamesIsTakenAsItIs) {
  std::filesystem::create_directory(withVoice / "phonemes");
  EXPECT_EQ(FindFrom(withVoice.Path(), "/env", "/chosen"), "/chosen");
}

TEST(SampleFilePaths, MatchNamesWithoutRegardToCaseTheExactNameFirst) {
  TTempFolder folder;
  for (const char* name : {"aa.wav", "EH.wav", "eh.wav", "Iy.WAV", "PA1.wav.bak"}) {
    WriteFile(folder / name, "");
  }
  const auto paths = SampleFilePaths(folder.Path());
  EXPECT_EQ(paths[24], folder / "aa.wav");
  EXPECT_EQ(paths[7], folder / "EH.wav");
  EXPECT_EQ(paths[19], folder / "Iy.WAV");
  EXPECT_EQ(paths[0], folder / "PA1.wav");  // none matches: the name it would have
  EXPECT_EQ(SampleFilePaths("/no/such/folder")[63], "/no/such/folder/BB2.wav");
}

}  // namespace
}  // namespace tellora
