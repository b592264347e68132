// tellora send as a user runs it, against a simulated speech board on a pseudo-terminal.
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pty_speech_device.h"
#include "sp0256emulator.h"

namespace tellora {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

struct TRun {
  int status;
  std::string out, err;
};

class SendCommandTest : public ::testing::Test {
 protected:
  test::TPtySpeechDevice board;
  // The process id keeps test processes running at the same time out of each other's folder.
  fs::path folder = fs::temp_directory_path() / ("tellora-send-" + std::to_string(getpid()));
  fs::path ini = folder / "tellora.ini";

  // The variable is inherited by the command that Run starts, so the user's own options file is
  // not used. The ini file itself exists only if a test writes it.
  void SetUp() override {
    fs::create_directories(folder);
    setenv("TELLORA_CONFIG", ini.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(folder); }

  // A file that cannot be opened gives an empty string, not an error.
  static std::string Slurp(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // The arguments go through the shell as they are, so a test must quote its text itself, as in
  // 'Hi, 42.'. The two output streams go to separate files so that they can be checked apart.
  TRun Run(const std::string& arguments) {
    const std::string command = std::string(TELLORA_CLI) + " send " + arguments + " >" +
                                (folder / "out").string() + " 2>" + (folder / "err").string();
    const int status = std::system(command.c_str());
    return {WEXITSTATUS(status), Slurp(folder / "out"), Slurp(folder / "err")};
  }
  // Works out the expected bytes with the emulator itself, so the test checks the sending and not
  // the translation.
  static std::vector<std::uint8_t> ExpectedBytes(const char* text) {
    TSP0256Emulator engine;
    engine.Translate(text);
    std::vector<std::uint8_t> bytes;
    // The engine's codes are stored one higher than the byte sent, which leaves zero free to end
    // the list: a stored 0x1C goes out as 0x1B, and a stored 1 as 0x00.
    for (const unsigned char* code = engine.GetCodes(); *code; ++code) bytes.push_back(*code - 1);
    bytes.push_back(0x01);
    return bytes;
  }
};

TEST_F(SendCommandTest, SendsTheCodesOfTheTextThenPA2WithTheDelay) {
  const TRun run = Run("--port " + board.PortPath() + " --delay 60 'Hi, 42.'");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto received = board.Received();
  const auto expected = ExpectedBytes("Hi, 42.");
  EXPECT_THAT(test::Values(received), ElementsAreArray(expected));
  // Arrival can be put off by some ms on a busy machine; without the delay it takes under one.
  for (std::size_t i = 1; i < received.size(); ++i)
    EXPECT_GE(received[i].at - received[i - 1].at, std::chrono::milliseconds(30)) << i;
  EXPECT_THAT(run.out, StartsWith("0x"));  // the codes, as the window's output box shows them
}

TEST_F(SendCommandTest, OptionsLeftOutComeFromTheOptionsFile) {
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the command reads it. Without --port, the board can only be reached through Connector.
  std::ofstream(ini) << "[CommPortSettings]\nConnector=" << board.PortPath()
                     << "\nWriteDelay=0\nStopBits=2\n";
  // An empty text has no codes, so the closing 0x01 is all that arrives.
  const TRun run = Run("''");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(test::Values(board.Received()), ElementsAreArray({0x01}));
}

TEST_F(SendCommandTest, FailuresAreOneLineOnStandardErrorAndANonZeroStatus) {
  const struct {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"--port /dev/tellora-no-such-port hello",
       "tellora send: Could not open serial port \"/dev/tellora-no-such-port\": No such file or "
       "directory (error 8)\n"},
      {"--port " + board.PortPath() + " --baud fast hello",
       "tellora send: Bits per second: 'fast' is not a valid integer value\n"},
      {"--port " + board.PortPath() + " --data-bits 7 --parity even hello",
       "tellora send: Could not apply the line settings (bit rate, data bits, parity, stop bits) "
       "to serial port \"" + board.PortPath() + "\": Invalid argument (error 15)\n"},
  };
  for (const auto& c : cases) {
    const TRun run = Run(c.arguments);
    EXPECT_NE(run.status, 0) << c.arguments;
    // The whole of standard error is compared, so a second line or a missing line end fails too.
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");  // nothing translated, nothing sent
  }
  // Two of the cases name the board's port, so a byte sent in spite of the error would turn up
  // here.
  EXPECT_TRUE(board.Received(50).empty());
}

}  // namespace
}  // namespace tellora
