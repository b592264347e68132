// tellora say, wav and test-phonemes, run in-process with a voice of test samples.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "cli_test_support.h"
#include "progress_bar.h"
#include "tellora/allophones.hpp"
#include "tellora/render.hpp"
#include "tellora/translator.hpp"
#include "tellora/voice.hpp"
#include "wav_fixtures.h"

namespace tellora::test {
namespace {

using testing::ReadFile;
using testing::TBytes;
using testing::TTempFolder;

constexpr std::size_t kFrames = 220;  // 10 ms each: speaking is quick

// The fixture makes a fresh folder the current directory for each test, so arguments such as
// "voice" and "args.wav" are relative to it. The current directory and the environment belong to
// the whole process, since the commands run in-process, so both are put back afterwards.
class SpeechCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read before the change of directory below, as TearDown has no other record of where the
    // process was.
    saved = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    // A value set in the shell that runs the tests could otherwise supply a voice to the runs
    // without --phonemes.
    unsetenv("TELLORA_PHONEMES");
    std::filesystem::create_directory(voice);
    testing::WriteVoice(voice, {22050, 1, 16}, kFrames);
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the process has left the folder
    // by the time the folder object goes.
    std::filesystem::current_path(saved);
    unsetenv("TELLORA_PHONEMES");
  }
  TBytes Wav(const std::string& name) const { return ReadFile(folder / name); }
  // Skips the 44 bytes of a plain PCM WAV header: 12 of RIFF, 24 of the fmt chunk and 8 that open
  // the data chunk. The vector must hold at least that many bytes.
  static TBytes Data(const TBytes& wav) { return TBytes(wav.begin() + 44, wav.end()); }
  // The speech of text as the voice renders it.
  std::vector<std::int16_t> Speech(const std::string& text) const {
    // Goes straight to the library, without the command line, to give the expected value for most
    // tests. The translator is new on each call, so no state passes between texts, and the voice
    // is loaded from disk each time, so it reflects what a test has done to the samples by then.
    Translator translator;
    std::vector<Code> codes;
    TranslateText(translator, text, codes);
    return RenderToBuffer(SampleVoice::Load(voice), codes);
  }

  std::filesystem::path saved;
  // Must stay above voice, whose initializer uses it: members are initialized in the order of
  // their declaration.
  TTempFolder folder;
  const std::string voice = folder / "voice";
  TCommand tellora;
};

TEST_F(SpeechCommandsTest, SayPlaysEachLineAndTestPhonemesAllSixtyFour) {
  // Words given as arguments are joined with one space; with no text, or with "-", standard input
  // is read. The first case gets the same standard input as the others, so it also shows that
  // arguments take precedence over it.
  const struct {
    std::vector<std::string> args;
    std::string speech;
  } cases[] = {
      {{"say", "--phonemes", "voice", "hello", "there"}, "hello there"},
      {{"say", "--phonemes", "voice"}, "one line\nanother"},
      {{"say", "--phonemes", "voice", "-"}, "one line\nanother"},
  };
  for (const auto& c : cases) {
    // A new command for each case, so that what is read from its output belongs to this run alone.
    TCommand run;
    const TCommandResult result = run.Run(c.args, "one line\nanother\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(run.output.Written(), Speech(c.speech)) << c.args.back();
    EXPECT_EQ(run.output.Opened().front(), (PcmFormat{22050, 1}));
  }
  const TCommandResult all = tellora.Run({"test-phonemes", "--phonemes", "voice"});
  EXPECT_EQ(all.status, 0) << all.err;
  // The samples are mono, so 64 allophones of 220 frames make 14,080 values. A skipped or repeated
  // allophone, or a gap put between two, would change the sum.
  EXPECT_EQ(tellora.output.Written().size(), 64 * kFrames);
}

// The same sound as the window's Test Phonemes: the smooth voice says each allophone alone.
TEST_F(SpeechCommandsTest, TestPhonemesOfTheSmoothVoiceSaysEachAllophoneAlone) {
  std::vector<std::int16_t> expected;
  for (int code = 0; code < kAllophoneCount; ++code) {
    const Code alone{static_cast<std::uint8_t>(code), true};
    // Each code is rendered in a call of its own, with a span of one, so no neighbour can shape
    // its sound; the 64 results are then joined in code order.
    const auto data = RenderToBuffer(SmoothVoice(), std::span(&alone, 1));
    expected.insert(expected.end(), data.begin(), data.end());
  }
  const TCommandResult run = tellora.Run({"test-phonemes", "--voice", "smooth"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(tellora.output.Written(), expected);
}

TEST_F(SpeechCommandsTest, SayWithoutASoundDeviceSuggestsWavInOneLine) {
  // Makes opening the device fail with this reason, which the message must repeat in its
  // parentheses.
  tellora.noSoundBecause = "no sound card";
  for (const char* command : {"say", "test-phonemes"}) {
    // With no text argument, say takes "hello" from standard input. Both commands must give the
    // same message, word for word.
    const TCommandResult run = tellora.Run({command, "--phonemes", "voice"}, "hello\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "tellora: no audio device (no sound card); write the speech to a file instead: "
              "tellora wav -o FILE TEXT\n");
  }
}

TEST_F(SpeechCommandsTest, WavTakesTheTextFromArgumentsOrStandardInput) {
  // ASSERT rather than EXPECT: the comparisons below read these files and mean nothing if a run
  // failed.
  ASSERT_EQ(tellora.Run({"wav", "--phonemes", "voice", "-o", "args.wav", "hi", "there"}).status, 0);
  ASSERT_EQ(tellora.Run({"wav", "--phonemes", "voice", "-o", "dash.wav", "-"}, "hi there\n").status,
            0);
  ASSERT_EQ(tellora.Run({"wav", "--phonemes", "voice", "-o", "none.wav"}, "hi there").status, 0);
  EXPECT_EQ(Data(Wav("args.wav")), testing::Bytes(Speech("hi there")));
  // Whole files are compared here, headers included; only args.wav is checked against the
  // library's rendering. The input of none.wav has no final newline and must still be spoken to
  // its end.
  EXPECT_EQ(Wav("dash.wav"), Wav("args.wav"));
  EXPECT_EQ(Wav("none.wav"), Wav("args.wav"));
  // Every line of standard input is spoken, and a long line whole, in pieces.
  std::string line;
  while (line.size() < 300) line += "hi ";
  ASSERT_EQ(
      tellora.Run({"wav", "--phonemes", "voice", "-o", "lines.wav"}, "hi\nthere\n" + line).status,
      0);
  EXPECT_EQ(Data(Wav("lines.wav")), testing::Bytes(Speech("hi\nthere\n" + line)));
  // Checks the expected value itself. The line holds 100 words and its first 128 characters hold
  // 43, a ratio of about 2.3, so Speech cannot have stopped at the first piece. Were both it and
  // the tool cut short alike, the comparison above would still hold.
  EXPECT_GT(Speech(line).size(), Speech(line.substr(0, 128)).size() * 2);
  EXPECT_EQ(tellora.outputsOpened, 0);  // writing a file needs no sound device
}

// The speech of codes as the voice renders them.
std::vector<std::int16_t> SpeechOfCodes(const std::string& voice,
                                        const std::vector<int>& allophones) {
  std::vector<Code> codes;
  // The cast is required, as braces do not allow an int variable to narrow to a byte. Values are
  // used as codes directly, with no translation of text.
  for (int a : allophones) codes.push_back({static_cast<std::uint8_t>(a)});
  return RenderToBuffer(SampleVoice::Load(voice), codes);
}

TEST_F(SpeechCommandsTest, CodesWrittenByHandAreSpokenAndWrittenExactly) {
  // The same six codes as in the cases below: HH1 is 27 or 0x1B, EH 7, LL 45 or 0x2D, AX 15, OW 53
  // or 0x35 and PA4 3.
  const std::vector<int> hello{27, 7, 45, 15, 53, 3};
  // Four spellings of one list: names in a single argument, lower-case names in separate
  // arguments, hexadecimal with commas and a trailing one, and decimal numbers over two lines of
  // standard input.
  const struct {
    std::vector<std::string> args;
    std::string input;
  } cases[] = {
      {{"--codes", "HH1 EH LL AX OW PA4"}, ""},
      {{"--codes", "hh1", "eh", "ll", "ax", "ow", "pa4"}, ""},
      {{"--codes", "0x1B, 0x07, 0x2D, 0x0F, 0x35, 0x03, "}, ""},
      {{"--codes"}, "27 7 45\n15 53 3\n"},
  };
  for (const auto& c : cases) {
    TCommand run;
    std::vector<std::string> say{"say", "--phonemes", "voice"},
        wav{"wav", "--phonemes", "voice", "-o", "codes.wav"};
    // The case's words go last, so that what follows --codes is the list and not another option.
    say.insert(say.end(), c.args.begin(), c.args.end());
    wav.insert(wav.end(), c.args.begin(), c.args.end());
    const TCommandResult said = run.Run(say, c.input);
    EXPECT_EQ(said.status, 0) << said.err;
    // Compared before the wav run, which uses the same command object.
    EXPECT_EQ(run.output.Written(), SpeechOfCodes(voice, hello)) << c.args.back();
    const TCommandResult written = run.Run(wav, c.input);
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(Data(Wav("codes.wav")), testing::Bytes(SpeechOfCodes(voice, hello))) << c.args.back();
  }
}

TEST_F(SpeechCommandsTest, AWordThatIsNoAllophoneStopsBeforeAnythingIsSpokenOrWritten) {
  tellora.noSoundBecause = "no sound card";  // the list is read before the device is sought
  const std::string unknown = "tellora: unknown allophone \"HX1\" (nearest: HH1)\n";
  // The bad name stands between two good ones, so a command that spoke or wrote as it read would
  // already have dealt with HH1. Status 2 marks a mistake in what was asked for; a missing device
  // would give 1.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"say", "--phonemes", "voice", "--codes", "HH1 HX1 EH"},
           {"wav", "--phonemes", "voice", "-o", "bad.wav", "--codes", "HH1 HX1 EH"}}) {
    const TCommandResult run = tellora.Run(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.err, unknown);
  }
  // The first line is good and the second is not, so the whole input has to be checked before the
  // file is created.
  const TCommandResult fromInput =
      tellora.Run({"wav", "--phonemes", "voice", "-o", "bad.wav", "--codes"}, "AA\nHX1\n");
  EXPECT_EQ(fromInput.status, 2);
  EXPECT_EQ(fromInput.err, unknown);
  EXPECT_EQ(tellora.outputsOpened, 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "bad.wav"));
}

TEST_F(SpeechCommandsTest, FindsTheVoiceInTheCurrentFolderOrThroughTheEnvironment) {
  // Names the folder outright, and is the reference for the two ways of finding it that follow.
  ASSERT_EQ(tellora.Run({"wav", "--phonemes", "voice", "-o", "named.wav", "hi"}).status, 0);
  setenv("TELLORA_PHONEMES", voice.c_str(), 1);
  ASSERT_EQ(tellora.Run({"wav", "-o", "env.wav", "hi"}).status, 0);
  // Must come before the last run, or the variable would still name a folder that the rename takes
  // away.
  unsetenv("TELLORA_PHONEMES");
  EXPECT_EQ(Wav("env.wav"), Wav("named.wav"));
  // "phonemes" in the current folder is found without any option or variable.
  std::filesystem::rename(voice, folder / "phonemes");
  ASSERT_EQ(tellora.Run({"wav", "-o", "here.wav", "hi"}).status, 0);
  EXPECT_EQ(Wav("here.wav"), Wav("named.wav"));
}

// Each kind of damage is named with its reason, once; a text that does not need the sample is
// spoken, one that does fails and leaves no file.
TEST_F(SpeechCommandsTest, EachDamagedSampleIsNamedAndATextThatNeedsItFails) {
  const std::string oy = voice + "/OY.wav";  // "boy" needs it, "hi" does not
  // Each damage function builds its file where none exists; "missing" does nothing and relies on
  // that. The FIFO has no writer, so a loader that simply opened it to read would block: its kind
  // has to be found out first.
  const struct {
    const char* kind;
    std::function<void()> damage;
    std::string reason;
  } cases[] = {
      {"truncated",
       [&] {
         // The header claims 50,000 bytes of sound, but 220 mono frames of 16 bits are 440 bytes,
         // the two numbers the reason gives.
         testing::WriteWav(oy, {22050, 1, 16}, testing::Pcm({22050, 1, 16}, 220, 5), 50000);
       },
       "it is cut short: 440 of the 50000 bytes of its sound are there"},
      {"random bytes", [&] { testing::WriteFile(oy, "\x8F\x03garbage\xFF\x17"); },
       "it is not a WAV file"},
      {"empty", [&] { testing::WriteFile(oy, ""); }, "it is not a WAV file"},
      {"missing", [] {}, "cannot open it: No such file or directory"},
      {"symlink loop", [&] { std::filesystem::create_symlink("OY.wav", oy); },
       "cannot open it: Too many levels of symbolic links"},
      {"folder", [&] { std::filesystem::create_directory(oy); },
       "it is a folder, not a regular file"},
      {"FIFO", [&] { ::mkfifo(oy.c_str(), 0600); }, "it is a FIFO, not a regular file"},
      {"absurd header",
       [&] {
         // A well-formed file whose only oddity is its rate of 1 Hz, so it is the range check that
         // must turn it down.
         testing::WriteWav(oy, {1, 1, 16}, testing::Pcm({1, 1, 16}, 220, 5));
       },
       "its sample rate of 1 Hz is outside 4,000 to 192,000 Hz"},
  };
  for (const auto& c : cases) {
    // Clears the intact sample on the first pass. Creating the link or the FIFO would fail if
    // something were still at the path. A link is removed itself, not followed, so the loop does
    // no harm here.
    std::filesystem::remove(oy);
    c.damage();
    // The path is shown as the caller gave it, "voice/OY.wav", not as the full path held in oy.
    const std::string named = "tellora: voice/OY.wav: " + c.reason + "\n";
    const TCommandResult spoken = tellora.Run({"wav", "--phonemes", "voice", "-o", "hi.wav", "hi"});
    EXPECT_EQ(spoken.status, 0) << c.kind;
    EXPECT_EQ(spoken.err, named) << c.kind;
    // Speech loads the same damaged voice, so this also shows that the library can render "hi"
    // without OY.
    EXPECT_EQ(Data(Wav("hi.wav")), testing::Bytes(Speech("hi"))) << c.kind;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"wav", "--phonemes", "voice", "-o", "boy.wav", "a boy"},
             {"say", "--phonemes", "voice", "a boy"}}) {
      const TCommandResult failed = tellora.Run(args);
      EXPECT_EQ(failed.status, 1) << c.kind << " " << args[0];
      // The note on the sample comes first and the error after it, so only the start is compared.
      // substr stops at the end of a shorter text, which then fails the comparison instead of
      // throwing.
      EXPECT_EQ(failed.err.substr(0, named.size()), named) << c.kind;
      EXPECT_NE(
          failed.err.find("tellora: the text needs the allophone OY, whose sample did not load"),
          std::string::npos)
          << failed.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "boy.wav")) << c.kind;
    // Speaking all 64 allophones needs every sample, so a single damaged one makes the command
    // fail.
    EXPECT_EQ(tellora.Run({"test-phonemes", "--phonemes", "voice"}).status, 1) << c.kind;
    std::filesystem::remove(oy);
  }
}

TEST_F(SpeechCommandsTest, AVoiceOfWhichNothingLoadsFailsInOneLineAndWritesNothing) {
  std::filesystem::create_directory(folder / "empty");
  // One file that is no sound and 63 that are absent. The message details only the first in code
  // order, PA1, which is code 0, and counts the rest: 1 + 63 = 64, with AA among the 63 although
  // its file exists.
  testing::WriteFile(folder / "empty/AA.wav", "not a sound");
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"wav", "--phonemes", "empty", "-o", "x.wav", "hello world"},
           {"say", "--phonemes", "empty", "hello world"},
           {"test-phonemes", "--phonemes", "empty"}}) {
    TCommand run;
    const TCommandResult result = run.Run(args);
    EXPECT_EQ(result.status, 1) << args[0];
    EXPECT_EQ(
        result.err,
        "tellora: no sample of the voice in empty could be loaded (empty/PA1.wav: cannot open it: "
        "No such file or directory, and 63 more)\n");
    // The voice is found unusable before a device is opened, for say and test-phonemes too.
    EXPECT_EQ(run.outputsOpened, 0);
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "x.wav"));
}

// Pieces of 128 characters of numbers can need more codes than a translation holds.
TEST_F(SpeechCommandsTest, LongNumbersAreSpokenWhole) {
  // Only 31 characters, well inside a piece of 128, so splitting by length alone would leave it in
  // one piece.
  const std::string numbers = "7777777 7777777 7777777 7777777";
  const TCommandResult run = tellora.Run({"wav", "--phonemes", "voice", "-o", "n.wav", numbers});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Data(Wav("n.wav")), testing::Bytes(Speech(numbers)));
  // Each sample has the same length, so the size counts the codes. Four numbers must need four
  // times the codes of one, which shows that the expected value has lost nothing itself.
  EXPECT_EQ(Speech(numbers).size(), 4 * Speech("7777777").size());
  ASSERT_EQ(tellora.Run({"say", "--phonemes", "voice"}, numbers + "\n").status, 0);
  EXPECT_EQ(tellora.output.Written(), Speech(numbers));
}

TEST_F(SpeechCommandsTest, WavToStandardOutputWritesTheSameFile) {
  ASSERT_EQ(tellora.Run({"wav", "--phonemes", "voice", "-o", "file.wav", "hi there"}).status, 0);
  const TCommandResult piped = tellora.Run({"wav", "--phonemes", "voice", "-o", "-"}, "hi there\n");
  ASSERT_EQ(piped.status, 0) << piped.err;
  // The bytes match from the header on. A pipe cannot be rewound to fill in the sizes later, so
  // they have to be right when the header is written.
  EXPECT_EQ(TBytes(piped.out.begin(), piped.out.end()), Wav("file.wav"));
  // The dash means standard output and must not be taken for a file name.
  EXPECT_FALSE(std::filesystem::exists(folder / "-"));
  // Set only after the run that has to succeed; from here writes to standard output fail as on a
  // full disk.
  tellora.outputFull = true;
  const TCommandResult full = tellora.Run({"wav", "--phonemes", "voice", "-o", "-", "hi"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err,
            "tellora: cannot write the speech to standard output: No space left on device\n");
}

TEST_F(SpeechCommandsTest, FailuresGiveOneLineAndStatusOne) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // clang-format off
  std::vector<Case> cases = {
      {{"wav", "--phonemes", "missing", "-o", "x.wav", "hi"}, "tellora: no phonemes folder at missing\n"},
      {{"say", "--phonemes", "missing", "hi"}, "tellora: no phonemes folder at missing\n"},
      {{"wav", "--phonemes", "voice", "-o", "no/such/folder/x.wav", "hi"},
       "tellora: cannot write no/such/folder/x.wav: No such file or directory\n"},
      {{"wav", "--phonemes", "voice", "--words", "none.txt", "-o", "x.wav", "hi"},
       "tellora: cannot read the words file none.txt: cannot open it: No such file or directory\n"},
      {{"say", "--phonemes", "voice", "--words", "none.txt", "hi"},
       "tellora: cannot read the words file none.txt: cannot open it: No such file or directory\n"},
  };
  // clang-format on
  if (FindPhonemeFolder().empty()) {  // no voice installed
    // Only where no voice is installed: elsewhere this run could find one, succeed and write
    // x.wav, which would also break the check after the loop.
    cases.push_back({{"wav", "-o", "x.wav", "hi"},
                     "tellora: cannot find the voice: none of " + PhonemeFolderCandidates() +
                         " is a folder; name one with --phonemes DIR or "
                         "in TELLORA_PHONEMES\n"});
  }
  for (const Case& c : cases) {
    const TCommandResult run = tellora.Run(c.args);
    EXPECT_EQ(run.status, 1) << c.args[0];
    EXPECT_EQ(run.err, c.says);
  }
  // The cases that write share the name x.wav, so one check serves them all. The next line shows
  // that missing parent folders are not created for the output.
  EXPECT_FALSE(std::filesystem::exists(folder / "x.wav"));
  EXPECT_FALSE(std::filesystem::exists(folder / "no"));
}

// The smooth voice needs no samples: say and wav speak the same, --rate sets the pace and
// --pitch the pitch, and values out of range are usage errors.
TEST_F(SpeechCommandsTest, TheSmoothVoiceTakesARateAndAPitch) {
  const std::string text = "The birch canoe slid on the smooth planks.";
  // Renders the text through the library with given settings, as bytes to compare with a file's
  // data. Empty braces mean the defaults, which the runs without --rate and --pitch must match.
  auto smooth = [&](const SmoothSettings& settings) {
    Translator translator;
    std::vector<Code> codes;
    TranslateText(translator, text, codes);
    return testing::Bytes(RenderToBuffer(SmoothVoice(settings), codes));
  };
  ASSERT_EQ(tellora.Run({"wav", "--voice", "smooth", "-o", "smooth.wav", text}).status, 0);
  EXPECT_EQ(Data(Wav("smooth.wav")), smooth({}));
  // A voice's name in any letter case, as the window writes it.
  ASSERT_EQ(tellora.Run({"say", "--voice", "Smooth", text}).status, 0);
  EXPECT_EQ(testing::Bytes(tellora.output.Written()), smooth({}));
  ASSERT_EQ(tellora
                .Run({"wav", "--voice", "smooth", "--rate", "100", "--pitch", "150", "-o",
                      "slow.wav", text})
                .status,
            0);
  EXPECT_EQ(Data(Wav("slow.wav")), smooth({100.0, 150.0}));
  ASSERT_EQ(
      tellora.Run({"wav", "--voice", "smooth", "--rate", "300", "-o", "fast.wav", text}).status, 0);
  // At 100 words a minute speech should last three times as long as at 300, and bytes of sound
  // grow with time. The ratio may be 2.7 to 3.3, as the timing need not scale exactly. Only the
  // slow run sets a pitch, so pitch must not change the length much either.
  const double asked = 300.0 / 100.0;
  EXPECT_NEAR(double(Data(Wav("slow.wav")).size()) / double(Data(Wav("fast.wav")).size()), asked,
              0.1 * asked);
  // The sample voice ignores them, and says so.
  for (const auto& given :
       std::vector<std::vector<std::string>>{{"--rate", "300"}, {"-s", "300", "--pitch", "90"}}) {
    std::vector<std::string> args{"wav", "--phonemes", "voice", "-o", "samples.wav", "hi"};
    // Puts the options right after the command's name. One note is expected whether one option or
    // both are given.
    args.insert(args.begin() + 1, given.begin(), given.end());
    const TCommandResult run = tellora.Run(args);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "tellora: --rate and --pitch are for the smooth voice (-v smooth); the sample voice "
              "speaks at the pace and pitch of its samples\n");
    EXPECT_EQ(Data(Wav("samples.wav")), testing::Bytes(Speech("hi")));
  }

  // 351 is one above the highest rate. "nan" needs its own case because every ordered comparison
  // with NaN is false, so a test for "too low or too high" would let it pass.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"wav", "--voice", "robot", "-o", "x.wav", "hi"},
                                             {"say", "--voice", "smooth", "--rate", "351", "hi"},
                                             {"say", "--voice", "smooth", "--pitch", "59", "hi"},
                                             {"say", "--voice", "smooth", "--rate", "nan", "hi"}}) {
    const TCommandResult run = tellora.Run(args);
    EXPECT_EQ(run.status, 2) << args[2];
    EXPECT_EQ(Lines(run.err), 1) << run.err;
  }
  EXPECT_NE(tellora.Run({"say", "--voice", "smooth", "--rate", "fast", "hi"})
                .err.find("'fast' is not a rate of the smooth voice: 80 to 350 words a minute"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder / "x.wav"));
}

// -f FILE reads the text as standard input is read; "-f -" is standard input.
TEST_F(SpeechCommandsTest, AFileIsSpokenAsStandardInputIs) {
  const std::string text = "one line\nanother\n";
  testing::WriteFile(folder / "story.txt", text);
  ASSERT_EQ(tellora.Run({"wav", "--phonemes", "voice", "-o", "input.wav"}, text).status, 0);
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"wav", "--phonemes", "voice", "-o", "file.wav", "-f", "story.txt"},
           {"wav", "--phonemes", "voice", "-o", "file.wav", "--file", folder / "story.txt"},
           {"wav", "--phonemes", "voice", "-o", "file.wav", "-f", "-"}}) {
    // Without this, a run that wrote nothing would pass on the file of the case before.
    std::filesystem::remove(folder / "file.wav");
    // Standard input has the text only for "-". For the named files it is empty, so the words can
    // only have come from the file.
    const TCommandResult run = tellora.Run(args, args.back() == "-" ? text : "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Wav("file.wav"), Wav("input.wav")) << args.back();
  }
  TCommand say;
  ASSERT_EQ(say.Run({"say", "--phonemes", "voice", "-f", "story.txt"}).status, 0);
  EXPECT_EQ(say.output.Written(), Speech(text));
}

// --ssml speaks the text of the markup, read whole, and never the markup itself.
TEST_F(SpeechCommandsTest, SsmlIsSpokenAsItsText) {
  // The emphasis tag is split over two lines, so reading the input line by line would cut it in
  // half.
  const std::string ssml =
      "<?xml version=\"1.0\"?>\n<speak>Hi <mark name=\"one\"/>there<break/>\nyou &amp; "
      "<emphasis\nlevel=\"strong\">me</emphasis></speak>\n";
  // In this text speak and break each leave a space, mark and emphasis leave nothing, and the
  // entity becomes "&". The line breaks between the tags stay.
  const std::vector<std::int16_t> expected = Speech("\n Hi there \nyou & me \n");
  testing::WriteFile(folder / "page.ssml", ssml);
  for (const auto& c : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"-m", ssml}, ""}, {{"--ssml"}, ssml}, {{"--ssml", "-f", "page.ssml"}, ""}}) {
    std::vector<std::string> args{"wav", "--phonemes", "voice", "-o", "ssml.wav"};
    args.insert(args.end(), c.first.begin(), c.first.end());
    const TCommandResult run = tellora.Run(args, c.second);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Data(Wav("ssml.wav")), testing::Bytes(expected)) << c.first.back();
  }
  TCommand say;
  ASSERT_EQ(say.Run({"say", "--phonemes", "voice", "--ssml"}, ssml).status, 0);
  EXPECT_EQ(say.output.Written(), expected);
  // Neither a voice nor a text is needed to see the clash: the options alone give status 2.
  const TCommandResult both = tellora.Run({"say", "--ssml", "--codes", "AA"});
  EXPECT_EQ(both.status, 2);
  EXPECT_EQ(both.err,
            "tellora: --codes and --ssml cannot be given together: the text is codes or SSML (see "
            "tellora say --help)\n");
}

// --volume scales the sound, clipped to 16 bits; 100 leaves it as it was.
TEST_F(SpeechCommandsTest, TheVolumeScalesTheSound) {
  const std::vector<std::int16_t> speech = Speech("hi");
  for (const double percent : {0.0, 50.0, 100.0, 200.0}) {
    // Through int, because std::to_string of a double would give "50.000000".
    const std::string volume = std::to_string(static_cast<int>(percent));
    ASSERT_EQ(tellora.Run({"wav", "--phonemes", "voice", "-a", volume, "-o", "v.wav", "hi"}).status,
              0);
    std::vector<std::int16_t> scaled;
    // Clamped before the cast: 20000 at 200 per cent is 40000 and must become 32767, where a bare
    // cast would wrap it to -25536. lround takes halves away from zero, so 3 at 50 per cent is 1.5
    // and becomes 2, and -3 becomes -2.
    for (const std::int16_t value : speech) {
      scaled.push_back(static_cast<std::int16_t>(
          std::lround(std::clamp(value * percent / 100.0, -32768.0, 32767.0))));
    }
    EXPECT_EQ(Data(Wav("v.wav")), testing::Bytes(scaled)) << percent;
  }
  TCommand say;
  ASSERT_EQ(say.Run({"say", "--voice", "smooth", "--volume", "50", "hi"}).status, 0);
  Translator translator;
  std::vector<Code> codes;
  TranslateText(translator, "hi", codes);
  std::vector<std::int16_t> half = RenderToBuffer(SmoothVoice(), codes);
  // No clamp is needed, as half of a 16-bit value always fits.
  for (std::int16_t& value : half) value = static_cast<std::int16_t>(std::lround(value * 0.5));
  EXPECT_EQ(say.output.Written(), half);
  // "-1" must be taken as the value of --volume and not as another option; 201 is one above the
  // range.
  for (const char* wrong : {"-1", "201", "loud"}) {
    const TCommandResult run = tellora.Run({"say", "--volume", wrong, "hi"});
    EXPECT_EQ(run.status, 2) << wrong;
    EXPECT_NE(run.err.find("is not a volume: 0 to 200 per cent"), std::string::npos) << run.err;
  }
}

// --show prints the names as hex --names does, a line to each line of text; -q speaks nothing.
TEST_F(SpeechCommandsTest, ShowPrintsTheAllophonesAsTheyAreSpoken) {
  std::string longLine;
  while (longLine.size() < 300) longLine += "hello there ";
  const std::string text = "one line\nanother\n" + longLine + "\n";
  TCommand names;
  // The output of hex --names on the same input is the reference, so the two commands cannot drift
  // apart unnoticed. The long line has 300 characters, more than one piece of 128.
  const std::string expected = names.Run({"hex", "--names"}, text).out;
  TCommand shown;
  const TCommandResult said = shown.Run({"say", "--phonemes", "voice", "-x"}, text);
  ASSERT_EQ(said.status, 0) << said.err;
  EXPECT_EQ(said.out, expected);
  EXPECT_EQ(shown.output.Written(), Speech(text));
  TCommand quiet;
  quiet.noSoundBecause = "no sound card";  // not needed
  // Nothing is spoken, so neither the missing voice folder nor the missing device may count as a
  // failure. The two short options are also given as one word here.
  const TCommandResult only = quiet.Run({"say", "-qx", "--phonemes", "missing"}, text);
  EXPECT_EQ(only.status, 0) << only.err;
  EXPECT_EQ(only.out, expected);
  EXPECT_EQ(only.err, "");
  EXPECT_EQ(quiet.outputsOpened, 0);
}

// A WAV file holds 4 GiB of sound: a text whose speech is longer is refused before any is
// rendered, with its length and what to do. Here AA's sample is 5 s of 192 kHz stereo.
TEST_F(SpeechCommandsTest, SpeechLongerThanAWavFileHoldsIsRefusedBeforeRendering) {
  // One AA takes 5 s x 192,000 frames x 2 channels x 2 bytes = 3,840,000 bytes.
  testing::WriteWav(voice + "/AA.wav", {192000, 2, 16},
                    testing::Pcm({192000, 2, 16}, 5 * 192000, 3));
  std::string aas;
  // 1200 of them make 4,608,000,000 bytes, above the 4,294,967,296 of 4 GiB. They last 6000 s, or
  // 1 h 40 min; the limit at 768,000 bytes a second is about 5592 s, or 1 h 33 min.
  for (int i = 0; i < 1200; ++i) aas += "AA ";
  const std::string message =
      "tellora: the speech of this text lasts 1 h 40 min, longer than the 1 h 33 min that a WAV "
      "file of this voice holds (4 GiB); write the text in parts, a file for each (split -l 1000 "
      "FILE part-), or hear it with tellora say\n";
  testing::WriteFile(folder / "aas.txt", aas);
  // The length must be found whether the codes come from arguments, standard input or a file.
  for (const auto& c : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--codes", aas}, ""}, {{"--codes"}, aas}, {{"--codes", "-f", "aas.txt"}, ""}}) {
    std::vector<std::string> args{"wav", "--phonemes", "voice", "-o", "long.wav"};
    args.insert(args.end(), c.first.begin(), c.first.end());
    const TCommandResult run = tellora.Run(args, c.second);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, message);
    EXPECT_FALSE(std::filesystem::exists(folder / "long.wav"));
  }
  // Within the limit, standard input is read again whole after its length is found.
  ASSERT_EQ(
      tellora.Run({"wav", "--phonemes", "voice", "-o", "short.wav", "--codes"}, "AA PA1\nAA\n")
          .status,
      0);
  // AA is 24 and PA1 is 0. The two lines of input give one unbroken run of sound.
  EXPECT_EQ(Data(Wav("short.wav")), testing::Bytes(SpeechOfCodes(voice, {24, 0, 24})));
}

// A name that does not say WAV gets a WAV file all the same, and a note.
TEST_F(SpeechCommandsTest, AFileNotNamedWavIsNoted) {
  for (const char* name : {"out.mp3", "out", "OUT.WAV"}) {
    const TCommandResult run = tellora.Run({"wav", "--phonemes", "voice", "-o", name, "hi"});
    ASSERT_EQ(run.status, 0);
    // The ending is recognized in capitals too, so this name gets no note. The note for the others
    // is not a failure: the status stays 0.
    const bool wavName = std::string(name) == "OUT.WAV";
    EXPECT_EQ(run.err, wavName ? ""
                               : std::string("tellora: ") + name +
                                     " will hold WAV sound, whatever its name says: tellora "
                                     "writes no other kind\n");
    EXPECT_EQ(Data(Wav(name)), testing::Bytes(Speech("hi")));
  }
}

// A line longer than a piece is said piece by piece, every piece of it.
TEST_F(SpeechCommandsTest, SayRendersALongLinePieceByPiece) {
  // Ends at 34 repeats, 408 characters, so the line spans more than three pieces of 128.
  std::string line;
  while (line.size() < 400) line += "hello there ";
  ASSERT_EQ(tellora.Run({"say", "--phonemes", "voice", line}).status, 0);
  EXPECT_EQ(tellora.output.Written(), Speech(line));
  TCommand smooth;
  ASSERT_EQ(smooth.Run({"say", "--voice", "smooth", line}).status, 0);
  Translator translator;
  std::vector<Code> piece;
  TranslateText(translator, "hello there hello there", piece);
  // The line holds 17 times the words of this piece. A bound of 15 leaves room for differences
  // where pieces meet, yet losing one piece of 128 characters, about 5 of the 17, would fall below
  // it.
  EXPECT_GT(smooth.output.Written().size(), 15 * RenderToBuffer(SmoothVoice(), piece).size());
}

// Gives all that was written to the file so far. The stream is flushed and rewound because C
// requires one or the other between writing and reading.
std::string Drawn(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  // ch is an int so that EOF stays distinct from every byte value.
  for (int ch; (ch = std::fgetc(file)) != EOF;) text += static_cast<char>(ch);
  return text;
}

TEST(ProgressBar, DrawsEachNewPercentOnceTheDelayIsOverAndEndsItsLine) {
  std::FILE* terminal = std::tmpfile();
  {
    // The inner block matters: the bar's destructor writes the closing newline, so the file is
    // read only after the bar is gone.
    cli::TProgressBar bar(terminal, std::chrono::milliseconds(0));
    bar.Update(1, 4);
    // The same percentage again must draw nothing. The expected text has one bar at 25%, with 10
    // of its 40 cells filled, and one at 100%.
    bar.Update(1, 4);
    bar.Update(4, 4);
  }
  EXPECT_EQ(Drawn(terminal),
            "\r[##########------------------------------]  25%"
            "\r[########################################] 100%\n");
  std::fclose(terminal);

  std::FILE* quiet = std::tmpfile();
  {
    // The delay of an hour is not over when the bar goes, so not even the closing newline may
    // appear.
    cli::TProgressBar late(quiet, std::chrono::hours(1));
    late.Update(1, 2);
    // A null stream is accepted and means that nothing is drawn.
    cli::TProgressBar none(nullptr, std::chrono::milliseconds(0));
    none.Update(1, 2);
  }
  EXPECT_EQ(Drawn(quiet), "");
  std::fclose(quiet);
}

}  // namespace
}  // namespace tellora::test
