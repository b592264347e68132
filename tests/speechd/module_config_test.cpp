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

}  // namespace
}  // namespace tellora::speechd
