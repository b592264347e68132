// The built tellora program, run through the shell as a user runs it: one table of cases, each
// a command line with its environment and what it must print, exit with and leave behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "pty_speech_device.h"
#include "tellora/version.h"
#include "wav_fixtures.h"

namespace tellora {
namespace {

using testing::ReadFile;
using testing::TTempFolder;

struct TRun {
  int status = -1;
  std::string out;
  std::string err;
};

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(folder / "voice");
    testing::WriteVoice(folder / "voice", {22050, 1, 16}, 220);
  }
  // Runs "env ENV tellora ARGS < stdin.txt" in the test's folder.
  TRun Run(const std::string& env, const std::string& args, const std::string& input = "") {
    testing::WriteFile(folder / "stdin.txt", input);
    const std::string command = "cd '" + folder.Path() + "' && env -u TELLORA_PHONEMES TELLORA_CONFIG=none.ini " +
                                env + " '" TELLORA_BINARY "' " + args + " < stdin.txt > stdout.txt 2> stderr.txt";
    const int raw = std::system(command.c_str());
    TRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const auto out = ReadFile(folder / "stdout.txt"), err = ReadFile(folder / "stderr.txt");
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(folder / name); }

  TTempFolder folder;
};

TEST_F(EndToEndTest, EachCommandAsAUserRunsIt) {
  test::TPtySpeechDevice board;
  const std::string disk = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=device.raw";
  const struct {
    std::string env, args, input;
    int status;
    std::string out, errStart;
    const char* leaves;  // a file that must exist afterwards, or null
  } cases[] = {
      {"", "hex 'Hello, world'", "", 0,
       "0x1B, 0x07, 0x2D, 0x35, 0x03, 0x02, 0x04, 0x2E, 0x34, 0x2D, 0x15, 0x03, 0x02, \n", "", nullptr},
      {"", "hex", "%\n", 0, "0x09, 0x34, 0x37, 0x07, 0x0B, 0x0D, \n", "", nullptr},
      {"", "--version", "", 0, "tellora " TELLORA_VERSION_STRING "\n", "", nullptr},
      {"", "frobnicate", "", 2, "", "tellora: ", nullptr},
      {"", "wav --phonemes voice -o hi.wav hi", "", 0, "", "", "hi.wav"},
      {"", "wav --phonemes missing -o x.wav hi", "", 1, "", "tellora: no phonemes folder at missing", nullptr},
      // Only the commands that play open the sound device (the disk driver makes its file).
      {disk, "say --phonemes voice hi", "", 0, "", "", "device.raw"},
      {"SDL_AUDIODRIVER=dummy", "test-phonemes --phonemes voice", "", 0, "", "", nullptr},
      {"SDL_AUDIODRIVER=no-such-driver", "say --phonemes voice hi", "", 1, "", "tellora: no audio device (",
       nullptr},
      {"", "send --port " + board.PortPath() + " --delay 0 ''", "", 0, "\n", "", nullptr},
      {"", "send --port /dev/tellora-no-such-port hi", "", 1, "",
       "tellora send: Could not open serial port \"/dev/tellora-no-such-port\"", nullptr},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(folder / "device.raw");
    const TRun run = Run(c.env, c.args, c.input);
    EXPECT_EQ(run.status, c.status) << c.args << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.args;
    EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart) << c.args;
    if (c.errStart.empty()) {
      EXPECT_EQ(run.err, "") << c.args;
    }
    if (c.leaves != nullptr) {
      EXPECT_TRUE(Exists(c.leaves)) << c.args;
    }
    if (c.args.rfind("say", 0) != 0) {
      EXPECT_FALSE(Exists("device.raw")) << c.args;
    }
  }
  EXPECT_EQ(test::Values(board.Received()), std::vector<std::uint8_t>{0x01});
}

// hex and send load no library but the C library's: the core and (but for a sanitizer's build)
// the C++ runtime are linked in, and neither Qt nor SDL loads.
TEST_F(EndToEndTest, HexAndSendLoadNeitherQtNorSdl) {
  std::vector<const char*> unwanted = {"libQt6", "libSDL2", "libsndfile", "libtellora"};
#ifdef TELLORA_STATIC_RUNTIME
  unwanted.push_back("libstdc++");
#endif
  for (const std::string args : {"hex hi", "send --port /dev/tellora-no-such-port hi"}) {
    const TRun run = Run("LD_DEBUG=files", args);
    EXPECT_NE(run.err.find("libc.so"), std::string::npos) << args;
    for (const char* library : unwanted) {
      EXPECT_EQ(run.err.find(library), std::string::npos) << args << " loads " << library;
    }
  }
  const TRun say = Run("LD_DEBUG=files SDL_AUDIODRIVER=dummy", "say --phonemes voice hi");
  EXPECT_NE(say.err.find("tellora-sdl-output.so"), std::string::npos);
  EXPECT_NE(say.err.find("libSDL2"), std::string::npos);
}

}  // namespace
}  // namespace tellora
