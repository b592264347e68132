// The module's configuration file, as speech-dispatcher names it: real files in a folder.
#include "module_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "wav_fixtures.h"

namespace tellora::speechd {
namespace {

TEST(ReadModuleConfig, ReadsARegularFileAndNothingElse) {
  testing::TTempFolder folder;
  testing::WriteFile(folder / "tellora.conf",
                     "# the voice\n  TelloraPhonemes \"/usr/share/x\"  \nOther 1\n");
  ASSERT_EQ(::mkfifo((folder / "fifo.conf").c_str(), 0600), 0);
  std::vector<std::string> logged;
  const TLogSink log = [&](const std::string& line) { logged.push_back(line); };

  EXPECT_EQ(ReadModuleConfig(folder / "tellora.conf", log).phonemes, "/usr/share/x");
  EXPECT_EQ(logged, std::vector<std::string>{folder / "tellora.conf: unknown setting Other"});
  logged.clear();
  // A FIFO would keep the module waiting for a writer that never comes.
  EXPECT_EQ(ReadModuleConfig(folder / "fifo.conf", log).phonemes, "");
  EXPECT_EQ(logged,
            std::vector<std::string>{folder / "fifo.conf is not read: it is not a regular file"});
  logged.clear();
  EXPECT_EQ(ReadModuleConfig(folder / "missing.conf", log).phonemes, "");
  EXPECT_EQ(ReadModuleConfig("", log).phonemes, "");
  EXPECT_TRUE(logged.empty());
}

// The dictionary unless the rules are asked for; a value that is neither is told and passed over.
TEST(ReadModuleConfig, PronouncesByTheDictionaryUnlessTheRulesAreAskedFor) {
  testing::TTempFolder folder;
  std::vector<std::string> logged;
  const TLogSink log = [&](const std::string& line) { logged.push_back(line); };
  const auto pronunciation = [&](const std::string& text) {
    testing::WriteFile(folder / "tellora.conf", text);
    return ReadModuleConfig(folder / "tellora.conf", log).pronunciation;
  };
  EXPECT_EQ(pronunciation("#TelloraPronunciation rules\n"), Pronunciation::Dictionary);
  EXPECT_EQ(pronunciation("TelloraPronunciation rules\n"), Pronunciation::Rules);
  EXPECT_EQ(pronunciation("TelloraPronunciation \"dictionary\"\n"), Pronunciation::Dictionary);
  EXPECT_TRUE(logged.empty());
  EXPECT_EQ(pronunciation("TelloraPronunciation chip\n"), Pronunciation::Dictionary);
  EXPECT_EQ(logged, std::vector<std::string>{folder / "tellora.conf: TelloraPronunciation is "
                                                      "rules or dictionary, not chip"});
}

}  // namespace
}  // namespace tellora::speechd
