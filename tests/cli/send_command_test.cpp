// tellora send, run in-process against a simulated speech board on a pseudo-terminal.
#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "cli_test_support.h"
#include "pty_speech_device.h"
#include "tellora/translator.hpp"
#include "wav_fixtures.h"

namespace tellora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class SendCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TELLORA_CONFIG", ini.c_str(), 1); }
  void TearDown() override { unsetenv("TELLORA_CONFIG"); }

  static std::vector<std::uint8_t> ExpectedBytes(const char* text) {
    Translator translator;
    CodeString codes;
    translator.Translate(text, codes);
    std::vector<std::uint8_t> bytes;
    for (const Code& code : codes) bytes.push_back(code.allophone);
    bytes.push_back(0x01);
    return bytes;
  }

  TPtySpeechDevice board;
  testing::TTempFolder folder;
  std::string ini = folder / "tellora.ini";
  TCommand tellora;
};

TEST_F(SendCommandTest, SendsTheCodesOfTheTextThenPA2WithTheDelay) {
  const TCommandResult run =
      tellora.Run({"send", "--port", board.PortPath(), "--delay", "60", "Hi, 42."});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto received = board.Received();
  EXPECT_THAT(Values(received), ElementsAreArray(ExpectedBytes("Hi, 42.")));
  // Arrival can be put off by some ms on a busy machine; without the delay it takes under one.
  for (std::size_t i = 1; i < received.size(); ++i)
    EXPECT_GE(received[i].at - received[i - 1].at, std::chrono::milliseconds(30)) << i;
  // The codes, as the window's output box shows them.
  Translator translator;
  CodeString codes;
  translator.Translate("Hi, 42.", codes);
  EXPECT_EQ(run.out, HexList(codes) + "\n");
}

// The pronunciation chosen, and a words file that cannot be read, before the port is opened.
TEST_F(SendCommandTest, SendsTheDictionarysCodesAndNothingWhenTheWordsFileCannotBeRead) {
  const TCommandResult refused =
      tellora.Run({"send", "--port", board.PortPath(), "--words", folder / "none.txt", "the"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  const TCommandResult run = tellora.Run(
      {"send", "--port", board.PortPath(), "--delay", "0", "--pronounce", "dictionary", "wind"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(Values(board.Received()), ElementsAre(46, 12, 11, 21, 3, 2, 0x01));  // WW IH NN1 DD1
  EXPECT_EQ(run.out, "0x2E, 0x0C, 0x0B, 0x15, 0x03, 0x02, \n");
}

// Standard input line by line, and a line of any length whole: every code, then 0x01.
TEST_F(SendCommandTest, SendsEveryCodeOfStandardInputThenPA2) {
  const std::string numbers = "7777777 7777777 7777777 7777777";
  const TCommandResult run =
      tellora.Run({"send", "--port", board.PortPath(), "--delay", "0"}, "Hi.\n" + numbers + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  Translator translator;
  std::vector<Code> hi, all;
  TranslateText(translator, "Hi.", hi);
  TranslateText(translator, "Hi.\n" + numbers, all);
  std::vector<std::uint8_t> expected;
  for (const Code& code : all) expected.push_back(code.allophone);
  expected.push_back(0x01);
  EXPECT_GT(expected.size(), CodeString::kCapacity);
  EXPECT_THAT(Values(board.Received(2000)), ElementsAreArray(expected));
  EXPECT_EQ(run.out.substr(0, HexList(hi).size() + 1), HexList(hi) + "\n");
  EXPECT_EQ(Lines(run.out), 2);
}

// A FIFO would hang the command, a huge file swell it: neither is read, and the user is told.
TEST_F(SendCommandTest, AnOptionsFileThatCannotBeReadIsNamedAndTheDefaultsServe) {
  std::filesystem::remove(ini);
  ::mkfifo(ini.c_str(), 0600);
  const TCommandResult fifo = tellora.Run({"send", "--port", board.PortPath(), "--delay", "0", ""});
  EXPECT_EQ(fifo.status, 0) << fifo.err;
  EXPECT_EQ(fifo.err, "tellora send: the options file " + ini +
                          " is not used: it is a FIFO, not a regular file\n");
  std::filesystem::remove(ini);
  // Read, its stop bits would be refused when the port is opened.
  std::ofstream(ini) << "[CommPortSettings]\nStopBits=7\n" << std::string(2 << 20, ';') << "\n";
  const TCommandResult large =
      tellora.Run({"send", "--port", board.PortPath(), "--delay", "0", ""});
  EXPECT_EQ(large.status, 0) << large.err;
  EXPECT_EQ(large.err, "tellora send: the options file " + ini +
                           " is not used: it is larger than 1 MiB, too large "
                           "to be read\n");
  // A bit rate in the file that is no number stops the command before the port is touched.
  std::filesystem::remove(ini);
  std::ofstream(ini) << "[CommPortSettings]\nBAUDRate=fast\n";
  const TCommandResult fast = tellora.Run({"send", "--port", board.PortPath(), "hello"});
  EXPECT_EQ(fast.status, 1);
  EXPECT_EQ(fast.err, "tellora send: Bits per second: 'fast' is not a valid integer value\n");
  EXPECT_EQ(fast.out, "");
}

// Without a port named, the default is; the note comes before anything is tried (here a bit
// rate that is no number stops the command before the port is touched).
TEST_F(SendCommandTest, APortLeftToTheDefaultIsNamed) {
  std::ofstream(ini) << "[CommPortSettings]\nBAUDRate=fast\n";
  const TCommandResult run = tellora.Run({"send", "hello"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tellora send: no port chosen, with --port or in " + ini +
                         "; sending to COM1: (/dev/ttyS0)\n"
                         "tellora send: Bits per second: 'fast' is not a valid integer value\n");
  std::ofstream(ini) << "[CommPortSettings]\nConnector=COM1:\nBAUDRate=fast\n";
  EXPECT_EQ(tellora.Run({"send", "hello"}).err,
            "tellora send: Bits per second: 'fast' is not a valid integer value\n");
  EXPECT_TRUE(board.Received(50).empty());
}

TEST_F(SendCommandTest, AFileIsSentAsStandardInputIs) {
  testing::WriteFile(folder / "lines.txt", "Hi.\nThere.\n");
  const TCommandResult run =
      tellora.Run({"send", "--port", board.PortPath(), "--delay", "0", "-f", folder / "lines.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  const TCommandResult input =
      tellora.Run({"send", "--port", board.PortPath(), "--delay", "0"}, "Hi.\nThere.\n");
  EXPECT_EQ(run.out, input.out);
  EXPECT_EQ(Lines(run.out), 2);
  const auto received = Values(board.Received(2000));
  ASSERT_EQ(received.size() % 2, 0u);
  EXPECT_EQ(std::vector<std::uint8_t>(received.begin(), received.begin() + received.size() / 2),
            std::vector<std::uint8_t>(received.begin() + received.size() / 2, received.end()));
}

TEST_F(SendCommandTest, OptionsLeftOutComeFromTheOptionsFile) {
  std::ofstream(ini) << "[CommPortSettings]\nConnector=" << board.PortPath()
                     << "\nWriteDelay=0\nStopBits=2\n";
  const TCommandResult run = tellora.Run({"send", ""});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(Values(board.Received()), ElementsAreArray({0x01}));
}

TEST_F(SendCommandTest, CodesWrittenByHandAreSentAsTheyStand) {
  const TCommandResult run =
      tellora.Run({"send", "--port", board.PortPath(), "--delay", "0", "--codes", "HH1 0x07 45"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "0x1B, 0x07, 0x2D, \n");
  EXPECT_THAT(Values(board.Received()), ElementsAreArray({0x1B, 0x07, 0x2D, 0x01}));
  const TCommandResult bad = tellora.Run({"send", "--port", board.PortPath(), "--codes", "HH1 XX"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.rfind("tellora: unknown allophone \"XX\" (nearest: ", 0), 0u) << bad.err;
  EXPECT_EQ(Lines(bad.err), 1);
  EXPECT_TRUE(board.Received(50).size() == 4);  // nothing more was sent
  // Lists on standard input are sent line by line; a bad line ends the sending, closed as usual.
  const TCommandResult lines = tellora.Run(
      {"send", "--port", board.PortPath(), "--delay", "0", "--codes"}, "HH1 AY\nXX\nPA1\n");
  EXPECT_EQ(lines.status, 2);
  EXPECT_EQ(lines.out, "0x1B, 0x06, \n");
  EXPECT_THAT(Values(board.Received()),
              ElementsAreArray({0x1B, 0x07, 0x2D, 0x01, 0x1B, 0x06, 0x01}));
}

// Waiting for each allophone: each gap between bytes is the duration of the allophone before
// it, not the write delay, so the sentence takes as long as its speech. Arrival times on a busy
// machine wander by some ms; the durations differ by hundreds.
TEST_F(SendCommandTest, PacedByAllophoneEachCodeWaitsForItsOwnDuration) {
  const std::vector<int> durationsMs{420, 70, 200, 70};  // OY EH PA5 IH
  for (const bool fromFile : {false, true}) {
    std::ofstream(ini) << "[CommPortSettings]\nWriteDelay=5\nWaitForEachAllophone="
                       << (fromFile ? 1 : 0) << "\n";
    std::vector<std::string> args{"send", "--port", board.PortPath(), "--codes", "OY EH PA5 IH"};
    if (!fromFile) args.insert(args.begin() + 1, {"--pace", "allophone"});
    const auto before = board.Received(50).size();
    const TCommandResult run = tellora.Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto all = board.Received();
    const std::vector<TReceivedByte> received(all.begin() + static_cast<std::ptrdiff_t>(before),
                                              all.end());
    ASSERT_THAT(Values(received), ElementsAreArray({5, 7, 4, 12, 1}));
    for (std::size_t i = 0; i < durationsMs.size(); ++i) {
      const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(received[i + 1].at -
                                                                             received[i].at);
      EXPECT_GE(gap.count(), durationsMs[i] - 40) << "after byte " << i;
      EXPECT_LE(gap.count(), durationsMs[i] + 250) << "after byte " << i;
    }
  }
}

TEST_F(SendCommandTest, FailuresAreOneLineOnStandardErrorAndANonZeroStatus) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"send", "--port", "/dev/tellora-no-such-port", "hello"},
       "tellora send: Could not open serial port \"/dev/tellora-no-such-port\": No such file or "
       "directory\n"},
      {{"send", "--port", board.PortPath(), "--data-bits", "7", "--parity", "even", "hello"},
       "tellora send: Could not apply the data bits 7 to serial port \"" + board.PortPath() +
           "\": Invalid argument\n"},
      {{"send", "--port", board.PortPath(), "--data-bits", "8", "--stop-bits", "1.5", "hello"},
       "tellora send: Could not apply the stop bits 1.5 to serial port \"" + board.PortPath() +
           "\": Invalid argument\n"},
  };
  for (const auto& c : cases) {
    const TCommandResult run = tellora.Run(c.args);
    EXPECT_EQ(run.status, 1) << c.args[2];
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");  // nothing translated, nothing sent
  }
  EXPECT_TRUE(board.Received(50).empty());
}

}  // namespace
}  // namespace tellora::test
