// The command line as people type it, mistakes among them, and the help they read.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli_test_support.h"
#include "wav_fixtures.h"

namespace tellora::test {
namespace {

// Without a line break find returns npos and the whole text is returned, so empty output gives an
// empty line.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Runs each test with a temporary folder as the current one, so that commands and messages can use
// short relative names such as story.txt. TELLORA_CONFIG names a file that is not there, which
// keeps the options of whoever runs the tests out of the results. Both settings belong to the
// whole process, so TearDown has to undo them.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    setenv("TELLORA_CONFIG", (folder / "none.ini").c_str(), 1);
  }
  void TearDown() override {
    // This must come before the fixture's members are destroyed, or the process would be left in a
    // folder that has just been removed.
    std::filesystem::current_path(saved);
    unsetenv("TELLORA_CONFIG");
  }

  std::filesystem::path saved;
  testing::TTempFolder folder;
  TCommand tellora;
};

// The status tells the kinds apart: 2 for a mistake in the command line, 1 for a file that cannot
// be read, 0 for help that was asked for. The first line of the error text is compared in full,
// with the command whose help it points to.
TEST_F(CommandLineTest, EachMistakeIsAnsweredByNameAndPointsAtTheHelpOfItsCommand) {
  // The file exists so that the case giving the text twice cannot fail because story.txt is
  // missing.
  testing::WriteFile(folder / "story.txt", "Once.\n");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;  // the first line
  } cases[] = {
      {{}, 2, "Usage: tellora COMMAND [OPTIONS] [TEXT...]"},
      {{"sya", "Hello"},
       2,
       "tellora: unknown command 'sya'; did you mean 'say'? (see tellora --help)"},
      {{"voice"},
       2,
       "tellora: unknown command 'voice'; did you mean 'voices'? (see tellora --help)"},
      {{"frobnicate"}, 2, "tellora: unknown command 'frobnicate' (see tellora --help)"},
      {{"help", "sya"},
       2,
       "tellora: unknown command 'sya'; did you mean 'say'? (see tellora --help)"},
      {{"--voice", "smooth", "hi"},
       2,
       "tellora: unknown option '--voice'; a command's options follow its name (see tellora "
       "--help)"},
      {{"--verison"},
       2,
       "tellora: unknown option '--verison'; did you mean '--version'? (see tellora --help)"},
      {{"say", "--voise", "smooth", "Hello"},
       2,
       "tellora: unknown option '--voise'; did you mean '--voice'? (see tellora say --help)"},
      {{"hex", "--formt=c", "hi"},
       2,
       "tellora: unknown option '--formt'; did you mean '--format'? (see tellora hex --help)"},
      {{"wav", "-o", "x.wav", "-q", "hi"},
       2,
       "tellora: unknown option '-q' (see tellora wav --help)"},
      {{"test-phonemes", "extra"},
       2,
       "tellora: test-phonemes takes no text, and 'extra' is none of its options (see tellora "
       "test-phonemes --help)"},
      {{"wav", "Hello"}, 2, "tellora: wav needs -o FILE (see tellora wav --help)"},
      {{"wav", "-o"}, 2, "tellora: --output needs a value: FILE (see tellora wav --help)"},
      {{"say", "-v", "robot", "hi"},
       2,
       "tellora: --voice: 'robot' is not a voice: samples or smooth (see tellora say --help)"},
      {{"say", "-v", "smoth", "hi"},
       2,
       "tellora: --voice: 'smoth' is not a voice; did you mean 'smooth'? (see tellora say --help)"},
      {{"hex", "--format", "xml", "hi"},
       2,
       "tellora: --format: 'xml' is not one of hex, names, c, arduino, bin, json (see tellora hex "
       "--help)"},
      {{"hex", "--trace", "--codes", "AA"},
       2,
       "tellora: --trace and --codes cannot be given together: codes have no rules (see tellora "
       "hex --help)"},
      {{"hex", "--names", "--format", "c", "hi"},
       2,
       "tellora: --names and --format cannot be given together (see tellora hex --help)"},
      {{"hex", "--name", "greeting", "hi"},
       2,
       "tellora: --name goes with --format c or arduino (see tellora hex --help)"},
      {{"hex", "--format", "c", "--name", "int", "hi"},
       2,
       "tellora: --name: 'int' cannot name an array: letters, digits and _ (not first a digit), "
       "and no keyword of C (see tellora hex --help)"},
      {{"say", "-f", "story.txt", "more", "words"},
       2,
       "tellora: the text is given twice, with -f story.txt and as words (see tellora say "
       "--help)"},
      {{"hex", "-f", "no-such.txt"},
       1,
       "tellora: cannot read no-such.txt: No such file or directory"},
      {{"hex", "-f", "."}, 1, "tellora: cannot read .: it is a folder"},
      {{"hex", "-f", ""},
       2,
       "tellora: --file: the name of the file is empty (see tellora hex --help)"},
      {{"help"}, 0, ""},
      {{"help", "say"}, 0, ""},
  };
  for (const auto& c : cases) {
    const TCommandResult run = tellora.Run(c.args);
    // Only a label for failure messages. The first case has no arguments, so args[0] must not be
    // touched there.
    const std::string line = c.args.empty() ? "tellora" : c.args[0];
    EXPECT_EQ(run.status, c.status) << line << ": " << run.err;
    EXPECT_EQ(FirstLine(run.err), c.err) << line;
    // A failed command must leave standard output empty, so that error text never ends up in a
    // pipe or file meant for results. The help cases do print there, and are not checked here.
    if (c.status != 0) {
      EXPECT_EQ(run.out, "") << line;
    }
  }
}

// With no arguments the usage text goes to the error stream with status 2, unlike --help, which
// prints to standard output with status 0. The limit of 12 lines keeps it a short reminder.
TEST_F(CommandLineTest, ABareTelloraShowsTheCommandsExamplesAndTheManualPage) {
  const TCommandResult run = tellora.Run({});
  EXPECT_EQ(run.status, 2);
  for (const char* shown : {"hex, say, wav, test-phonemes, send, board, voices, help",
                            "tellora say \"Hello, world\"", "-f story.txt", "man tellora"}) {
    EXPECT_NE(run.err.find(shown), std::string::npos) << shown << " in\n" << run.err;
  }
  EXPECT_LE(Lines(run.err), 12);
}

// Every help, of the program and of each command, fits a terminal of 80 columns, and shows
// each option's value in its column and nothing of the parser's own.
TEST_F(CommandLineTest, EveryHelpFitsEightyColumns) {
  // The commands are taken from the program's own help, so a command added later is checked here
  // without a change to this test.
  const TCommandResult top = tellora.Run({"--help"});
  ASSERT_EQ(top.status, 0);
  // Each entry is a full argument list: first the program's own --help, then one such as {"wav",
  // "--help"} for each command found.
  std::vector<std::vector<std::string>> helps{{"--help"}};
  std::istringstream lines(top.out);
  bool inCommands = false;
  // Between "Commands:" and the next empty line, a command's line has exactly two blanks before
  // the name; lines indented further continue a description and are skipped. In a line starting "
  // wav ", the blank after the name is at 5, so 5 - 2 = 3 characters are taken from position 2.
  for (std::string line; std::getline(lines, line);) {
    if (line == "Commands:")
      inCommands = true;
    else if (line.empty())
      inCommands = false;
    else if (inCommands && line.rfind("  ", 0) == 0 && line[2] != ' ')
      helps.push_back({line.substr(2, line.find(' ', 2) - 2), "--help"});
  }
  // This is an ASSERT because a changed layout could leave the list nearly empty, and the loop
  // below would then pass after checking almost nothing.
  ASSERT_GE(helps.size(), 9u) << top.out;  // the program and its eight commands at least
  for (const auto& args : helps) {
    const TCommandResult help = tellora.Run(args);
    EXPECT_EQ(help.status, 0) << args[0];
    std::istringstream text(help.out);
    for (std::string line; std::getline(text, line);) {
      // size() counts bytes, which equals columns only while the help is plain ASCII.
      EXPECT_LE(line.size(), 80u) << args[0] << ": " << line;
    }
    for (const char* parserNote : {"Excludes", "Needs", "REQUIRED", "Subcommand"}) {
      EXPECT_EQ(help.out.find(parserNote), std::string::npos) << args[0] << ": " << parserNote;
    }
    // "help wav" and "wav --help" must print the same text. The program's own entry has no command
    // name to try this with.
    if (args[0] != "--help") {
      EXPECT_EQ(tellora.Run({"help", args[0]}).out, help.out) << args[0];
    }
  }
  // The run of blanks after wav is part of the check: it fixes the column where descriptions
  // start, and the end of the text fixes where the line wraps.
  for (const char* shown : {"wav                     Write the speech of TEXT (or of standard",
                            "WAV file -o FILE", "man tellora", "-f story.txt"}) {
    EXPECT_NE(top.out.find(shown), std::string::npos) << shown;
  }
  EXPECT_NE(tellora.Run({"wav", "--help"}).out.find("  -o, -w, --output FILE   The WAV file"),
            std::string::npos);
}

TEST_F(CommandLineTest, VoicesListsEachVoiceAndWhereTheSampleVoiceIs) {
  std::filesystem::create_directory(folder / "voice");
  // 220 frames at 22050 Hz are about 10 ms, enough for a sample to load while the 64 files stay
  // small.
  testing::WriteVoice(folder / "voice", {22050, 1, 16}, 220);
  // Taking one file away leaves the 63 of 64 that the first case expects.
  std::filesystem::remove(folder / "voice/OY.wav");
  std::filesystem::create_directory(folder / "empty");
  // The three cases are a folder with most samples, one with none and one that does not exist. For
  // the empty folder the expected text stops after the first file's name, leaving the reason open.
  const struct {
    std::vector<std::string> args;
    std::string samples;  // what is said of the sample voice
  } cases[] = {
      {{"voices", "--phonemes", "voice"},
       "Found in voice: 63 of the 64 samples load, at 22050 Hz (tellora test-phonemes names the "
       "others)."},
      {{"voices", "--phonemes", "empty"}, "Not usable: no sample in empty loads (empty/PA1.wav: "},
      {{"voices", "--phonemes", "missing"}, "Not found: no folder at missing."},
  };
  for (const auto& c : cases) {
    const TCommandResult run = tellora.Run(c.args);
    // voices only reports, so an unusable or missing sample folder is still status 0 with nothing
    // on the error stream.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string joined;  // the text with its wrapping undone
    std::istringstream lines(run.out);
    // The names fill the first columns, and the search for text starts at column 8, past "samples"
    // and "smooth". Every printed line needs text beyond that point, because substr throws when
    // find_first_not_of returns npos.
    for (std::string line; std::getline(lines, line);)
      joined += (joined.empty() ? "" : " ") + line.substr(line.find_first_not_of(' ', 8));
    EXPECT_NE(joined.find(c.samples), std::string::npos) << run.out;
    // rfind with position 0 tests whether the output starts with this text. The names are looked
    // for in run.out because joined has dropped them.
    EXPECT_EQ(run.out.rfind("samples  One sample per allophone", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\nsmooth   The same codes synthesized"), std::string::npos);
    // The sentence may be wrapped anywhere, so it is looked for in the joined text.
    EXPECT_NE(joined.find("Rate 80 to 350 words a minute (170 unless given), pitch 60 to 300 Hz "
                          "(110)"),
              std::string::npos)
        << joined;
  }
}

}  // namespace
}  // namespace tellora::test
