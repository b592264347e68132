// tellora say, wav and test-phonemes, run as a user runs them; and the pieces they are made of.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "progress_bar.h"
#include "text_pieces.h"
#include "wav_fixtures.h"

namespace tellora {
namespace {

using testing::ReadFile;
using testing::TBytes;
using testing::TTempFolder;
using testing::WriteFile;

// Runs the built tellora program through a shell in a temporary folder and checks its exit status,
// its standard error and the WAV files it writes. The fixture writes a small voice before each
// test, Run captures one command's result as a TRun, and Wav and Data fetch what it wrote. The
// expected sound comes from other runs of the same program, so the tests hold no fixed sample
// bytes. The last tests call SplitLine and the progress bar directly, and the bar draws into
// temporary files that Drawn reads back.
struct TRun {
  int status = -1;
  std::string out;
  std::string err;
};

class SpeechCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(voice);
    testing::WriteVoice(voice, {22050, 1, 16}, 220);  // 10 ms each: speaking is quick
  }

  // Runs "env ENV tellora ARGS < INPUT" in the test's folder.
  TRun Run(const std::string& env, const std::string& args, const std::string& input = "") {
    // Without input this is still an empty file, so a command that reads standard input meets its
    // end at once instead of waiting for a terminal.
    WriteFile(folder / "stdin.txt", input);
    // TELLORA_PHONEMES is removed first, so that the caller's own environment cannot choose the
    // voice; env sets the assignments after that, so a test can still give its own value. The
    // shell splits args, so a caller must quote blanks that matter.
    const std::string command = "cd '" + folder.Path() + "' && env -u TELLORA_PHONEMES " + env +
                                " '" TELLORA_BINARY "' " + args +
                                " < stdin.txt > stdout.txt 2> stderr.txt";
    const int raw = std::system(command.c_str());
    TRun run;
    // std::system returns a wait status, from which the exit code must be extracted; -1 marks a
    // shell that did not exit normally and equals neither 0 nor 1, the statuses expected here.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const TBytes out = ReadFile(folder / "stdout.txt"), err = ReadFile(folder / "stderr.txt");
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
  }
  TBytes Wav(const std::string& name) const { return ReadFile(folder / name); }
  // Leaves the 44-byte header off. The file must have at least that many bytes, so the tests
  // assert that the command succeeded before they call this.
  static TBytes Data(const TBytes& wav) { return TBytes(wav.begin() + 44, wav.end()); }

  // Must stay above voice: members are initialised in the order of their declaration, and voice is
  // built from folder.
  TTempFolder folder;
  const std::string voice = folder / "voice";
};

// Counts line ends, so a message passes as one line only if it holds exactly one newline.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(SpeechCommandsTest, SayWithoutASoundDeviceSuggestsWavInOneLine) {
  // A driver name that SDL does not know makes opening the device fail on machines with a sound
  // card too.
  const TRun run = Run("SDL_AUDIODRIVER=no-such-driver", "say --phonemes voice hello");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Lines(run.err), 1) << run.err;
  EXPECT_NE(run.err.find("tellora wav"), std::string::npos) << run.err;
  EXPECT_EQ(Run("SDL_AUDIODRIVER=no-such-driver", "test-phonemes --phonemes voice").status, 1);
}

TEST_F(SpeechCommandsTest, SayAndTestPhonemesPlayOnADevice) {
  // The second command names no text, so the two lines on standard input are there for it.
  for (const char* args : {"say --phonemes voice hello", "say --phonemes voice", "test-phonemes --phonemes voice"}) {
    const TRun run = Run("SDL_AUDIODRIVER=dummy", args, "one line\nanother\n");
    EXPECT_EQ(run.status, 0) << args << ": " << run.err;
    EXPECT_EQ(run.err, "") << args;
  }
}

TEST_F(SpeechCommandsTest, WavTakesTheTextFromArgumentsOrStandardInput) {
  ASSERT_EQ(Run("", "wav --phonemes voice -o args.wav hi there").status, 0);
  ASSERT_EQ(Run("", "wav --phonemes voice -o dash.wav -", "hi there\n").status, 0);
  ASSERT_EQ(Run("", "wav --phonemes voice -o none.wav", "hi there").status, 0);
  // More than a bare header, so the comparisons below cannot pass on files without sound.
  EXPECT_GT(Wav("args.wav").size(), 44u);
  EXPECT_EQ(Wav("dash.wav"), Wav("args.wav"));
  EXPECT_EQ(Wav("none.wav"), Wav("args.wav"));
  // Every line of standard input is spoken.
  ASSERT_EQ(Run("", "wav --phonemes voice -o lines.wav", "hi\nthere\n").status, 0);
  ASSERT_EQ(Run("", "wav --phonemes voice -o hi.wav hi").status, 0);
  ASSERT_EQ(Run("", "wav --phonemes voice -o there.wav there").status, 0);
  // The headers hold different sizes, so only the data is joined and compared.
  TBytes both = Data(Wav("hi.wav"));
  const TBytes there = Data(Wav("there.wav"));
  both.insert(both.end(), there.begin(), there.end());
  EXPECT_EQ(Data(Wav("lines.wav")), both);
}

TEST_F(SpeechCommandsTest, ALongLineIsSpokenWholeInPieces) {
  std::string line;
  while (line.size() < 300) line += "hi ";
  const auto pieces = cli::SplitLine(line);
  // The line is "hi " a hundred times. A cut at the blank at index 128 takes 43 words; this
  // happens twice, and 14 words remain for the third piece.
  ASSERT_EQ(pieces.size(), 3u);
  ASSERT_EQ(Run("", "wav --phonemes voice -o long.wav", line).status, 0);
  TBytes expected;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string name = "piece" + std::to_string(i) + ".wav";
    // The quotes keep the piece, blanks included, as one argument.
    ASSERT_EQ(Run("", "wav --phonemes voice -o " + name + " '" + pieces[i] + "'").status, 0);
    const TBytes data = Data(Wav(name));
    expected.insert(expected.end(), data.begin(), data.end());
  }
  EXPECT_EQ(Data(Wav("long.wav")), expected);
}

TEST_F(SpeechCommandsTest, FindsTheVoiceInTheCurrentFolderOrThroughTheEnvironment) {
  ASSERT_EQ(Run("", "wav --phonemes voice -o named.wav hi").status, 0);
  ASSERT_EQ(Run("TELLORA_PHONEMES=" + voice, "wav -o env.wav hi").status, 0);
  EXPECT_EQ(Wav("env.wav"), Wav("named.wav"));
  // From here on the path in voice no longer exists, so the runs that name it have to come first.
  std::filesystem::rename(voice, folder / "phonemes");
  ASSERT_EQ(Run("", "wav -o here.wav hi").status, 0);
  EXPECT_EQ(Wav("here.wav"), Wav("named.wav"));
}

TEST_F(SpeechCommandsTest, FailuresGiveOneLineAndStatusOne) {
  struct Case {
    std::string args;
    std::string says;
  };
  std::vector<Case> cases = {
      {"wav --phonemes missing -o x.wav hi", "no phonemes folder at missing"},
      {"say --phonemes missing hi", "no phonemes folder at missing"},
      {"wav --phonemes voice -o no/such/folder/x.wav hi", "cannot write no/such/folder/x.wav"},
  };
  // With an installed voice this command would succeed and write x.wav, which would also break the
  // check after the loop.
  if (!std::filesystem::exists(TELLORA_DATA_DIR "/phonemes")) {  // no voice installed
    cases.push_back({"wav -o x.wav hi", "cannot find the voice"});
  }
  for (const Case& c : cases) {
    const TRun run = Run("", c.args);
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_EQ(Lines(run.err), 1) << c.args << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << ": " << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "x.wav"));
  EXPECT_FALSE(std::filesystem::exists(folder / "no"));
}

// hex and wav must not open the sound device: the disk driver would create its file.
TEST_F(SpeechCommandsTest, HexAndWavLeaveTheSoundDeviceAlone) {
  const std::string env = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=device.raw";
  EXPECT_EQ(Run(env, "hex hi").status, 0);
  EXPECT_EQ(Run(env, "wav --phonemes voice -o x.wav hi").status, 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "device.raw"));
  // The same environment does create the file when a command plays, which shows that its absence
  // above means something.
  EXPECT_EQ(Run(env, "say --phonemes voice hi").status, 0);
  EXPECT_TRUE(std::filesystem::exists(folder / "device.raw"));
}

TEST(SplitLine, CutsAtTheLastBlankThatKeepsAPieceWithin128Characters) {
  const std::string a100(100, 'a'), b27(27, 'b'), b28(28, 'b'), c128(128, 'c'), d300(300, 'd');
  struct Case {
    std::string line;
    std::vector<std::string> pieces;
  };
  // The blank at a cut belongs to neither piece, and an empty line gives one empty piece, not
  // none.
  const Case cases[] = {
      {"", {""}},
      {"hello world", {"hello world"}},
      {a100 + " " + b27, {a100 + " " + b27}},          // 128: one piece
      {a100 + " " + b28, {a100, b28}},                   // 129: cut at the blank
      {c128 + " x", {c128, "x"}},                        // the blank right after 128
      {d300, {d300.substr(0, 128), d300.substr(0, 128), d300.substr(0, 44)}},  // no blank
      {a100 + " " + b27 + " " + a100, {a100 + " " + b27, a100}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::SplitLine(c.line), c.pieces) << c.line.size() << " characters";
  }
}

std::string Drawn(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  // ch is an int because EOF has to differ from every character.
  for (int ch; (ch = std::fgetc(file)) != EOF;) text += static_cast<char>(ch);
  return text;
}

TEST(ProgressBar, DrawsEachNewPercentOnceTheDelayIsOverAndEndsItsLine) {
  std::FILE* terminal = std::tmpfile();
  {
    // The bar goes out of scope before the file is read, so anything its destructor writes is
    // included.
    cli::TProgressBar bar(terminal, std::chrono::milliseconds(0));
    bar.Update(1, 4);
    bar.Update(1, 4);
    bar.Update(4, 4);
  }
  // 1 of 4 is 25%, which fills 10 of the 40 cells. The repeated update adds nothing.
  EXPECT_EQ(Drawn(terminal), "\r[##########------------------------------]  25%"
                             "\r[########################################] 100%\n");
  std::fclose(terminal);

  std::FILE* quiet = std::tmpfile();
  {
    // The hour is not over when the bar goes, so not even a line end may be drawn.
    cli::TProgressBar late(quiet, std::chrono::hours(1));
    late.Update(1, 2);
    // A null file is allowed and means no drawing, even with no delay.
    cli::TProgressBar none(nullptr, std::chrono::milliseconds(0));
    none.Update(1, 2);
  }
  EXPECT_EQ(Drawn(quiet), "");
  std::fclose(quiet);
}

}  // namespace
}  // namespace tellora
