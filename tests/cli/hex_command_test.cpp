// tellora hex, run in-process. The listings for firmware are built with the real compilers.
#include <sys/wait.h>

#include <cstdlib>

#include "cli_test_support.h"
#include "tellora/translator.hpp"
#include "tellora/version.h"
#include "wav_fixtures.h"

namespace tellora::test {
namespace {

std::string ExpectedHex(const std::string& text) {
  Translator translator;
  CodeString codes;
  translator.Translate(text, codes);
  return HexList(codes);
}

TEST(HexCommand, PrintsTheHexListOfItsArgumentOrOfEachLineOfStandardInput) {
  TCommand tellora;
  const struct {
    std::vector<std::string> args;
    std::string input, out;
  } cases[] = {
      {{"hex", "%,"}, "", "0x09, 0x34, 0x37, 0x07, 0x0B, 0x0D, 0x04, \n"},
      {{"hex", " "}, "", "\n"},  // no codes: an empty line
      {{"hex", ""}, "%", "\n"},
      {{"hex"}, "%\n\n&.\n", ExpectedHex("%") + "\n\n" + ExpectedHex("&.") + "\n"},
      {{"hex", "-"}, "%\n", ExpectedHex("%") + "\n"},
      // UTF-8 and Latin-1 alike.
      {{"hex", "caf\xC3\xA9 \xE2\x82\xAC"}, "", ExpectedHex("caf\xE9 \xBF") + "\n"},
      {{"hex"}, "caf\xE9 \xBF\n", ExpectedHex("caf\xE9 \xBF") + "\n"},
  };
  for (const auto& c : cases) {
    const TCommandResult run = tellora.Run(c.args, c.input);
    EXPECT_EQ(run.status, 0) << c.args.back();
    EXPECT_EQ(run.out, c.out) << c.args.back();
    EXPECT_EQ(run.err, "") << c.args.back();
  }
  EXPECT_EQ(tellora.outputsOpened, 0);
}

TEST(HexCommand, WritesTheTranslatorsDiagnosticsAndTheTraceOnStandardError) {
  TCommand tellora;
  const TCommandResult full = tellora.Run({"hex", std::string(100, '%')});
  EXPECT_EQ(full.err, "Code string full: codes after the first 254 are dropped.\n");
  const TCommandResult traced = tellora.Run({"hex", "--trace", "he"});
  EXPECT_EQ(traced.out, ExpectedHex("he") + "\n");
  EXPECT_NE(traced.err.find("[H]# -> \"h\"\n"), std::string::npos) << traced.err;
  EXPECT_NE(traced.err.find("[\u2423] -> \" P4P3 \"\n"), std::string::npos) << traced.err;
}

std::vector<Code> Translated(const std::string& text) {
  Translator translator;
  CodeString codes;
  translator.Translate(text, codes);
  return {codes.begin(), codes.end()};
}

TEST(HexCommand, CodesWrittenByHandAndNamesInsteadOfHex) {
  TCommand tellora;
  const struct {
    std::vector<std::string> args;
    std::string input, out;
  } cases[] = {
      {{"hex", "--names", "Hello"}, "", NameList(Translated("Hello")) + "\n"},
      {{"hex", "--format", "names"}, "%\n&\n", NameList(Translated("%")) + "\n" + NameList(Translated("&")) + "\n"},
      {{"hex", "--codes", "HH1 EH LL AX OW PA4"}, "", "0x1B, 0x07, 0x2D, 0x0F, 0x35, 0x03, \n"},
      {{"hex", "--codes", "--names", "0x1B, 0x07, 45 ax"}, "", "HH1 EH LL AX\n"},
      {{"hex", "--codes"}, "pa1\n\n63\n", "0x00, \n\n0x3F, \n"},
      {{"hex", "--format", "bin", "--codes", "0 63 27"}, "", std::string("\x00\x3F\x1B", 3)},
      {{"hex", "--format", "json", "--codes", "HH1 0x07"}, "",
       "{\"text\":\"HH1 0x07\",\"codes\":[27,7],\"names\":[\"HH1\",\"EH\"],\"durations\":[130,70]}\n"},
  };
  for (const auto& c : cases) {
    const TCommandResult run = tellora.Run(c.args, c.input);
    EXPECT_EQ(run.status, 0) << c.args.back() << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.args.back();
    EXPECT_EQ(run.err, "") << c.args.back();
  }
}

TEST(HexCommand, AWordThatIsNoAllophoneOrAMisplacedOptionIsAUsageError) {
  TCommand tellora;
  const struct {
    std::vector<std::string> args;
    std::string input, out, err;
  } cases[] = {
      {{"hex", "--codes", "HH1 HH EH"}, "", "", "tellora: unknown allophone \"HH\" (nearest: HH1, HH2)\n"},
      // Lines before the bad one are printed; none after it is read.
      {{"hex", "--codes"}, "AA\n64\nEH\n", "0x18, \n",
       "tellora: \"64\" is not an allophone code (0 to 63, or 0x00 to 0x3F)\n"},
      {{"hex", "--delay", "5", "hi"}, "", "", "tellora: --delay and --pace go with --format arduino\n"},
      {{"hex", "--names", "--format", "c", "hi"}, "", "", ""},
      {{"hex", "--trace", "--codes", "AA"}, "", "", ""},
      {{"hex", "--format", "basic", "hi"}, "", "", ""},
  };
  for (const auto& c : cases) {
    const TCommandResult run = tellora.Run(c.args, c.input);
    EXPECT_EQ(run.status, 2) << c.args.back();
    EXPECT_EQ(run.out, c.out) << c.args.back();
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    }
  }
}

// Runs a shell command line; its exit status.
int Shell(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string Contents(const std::string& path) {
  const auto bytes = testing::ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

std::string ExpectedBytes(const std::vector<Code>& codes) {
  std::string bytes;
  for (const Code& code : codes) bytes += std::to_string(code.allophone) + " ";
  return bytes;
}

// A listing of several lines, tricky texts among them, compiles as C without a warning; one
// program prints the bytes of an array, which are the codes of its text.
TEST(HexCommand, TheCListingCompilesAndHoldsTheCodes) {
  testing::TTempFolder folder;
  TCommand tellora;
  const std::string lines = "Hello, world\nhello world\n\nint main\nA */ comment \\\n42.\n";
  const TCommandResult run = tellora.Run({"hex", "--format", "c"}, lines);
  ASSERT_EQ(run.status, 0) << run.err;
  testing::WriteFile(folder / "listing.c",
                     run.out + "#include <stdio.h>\n"
                               "int main(void) {\n"
                               "  for (unsigned i = 0; i < sizeof hello_world_2; i++) printf(\"%u \", hello_world_2[i]);\n"
                               "  return sizeof int_main + sizeof a_comment + sizeof codes_42 == 0;\n"
                               "}\n");
  ASSERT_EQ(Shell("cd '" + folder.Path() + "' && '" TELLORA_C_COMPILER "' -std=c99 -Wall -Wextra -pedantic -Werror "
                  "listing.c -o listing 2> errors.txt && ./listing > bytes.txt"),
            0)
      << Contents(folder / "errors.txt") << run.out;
  EXPECT_EQ(Contents(folder / "bytes.txt"), ExpectedBytes(Translated("hello world")));
}

// The Arduino fragment, built against a stand-in for the board's Serial and delay, writes each
// code, waits, and ends with 0x01, as tellora send does.
TEST(HexCommand, TheArduinoFragmentSendsTheCodesWithTheirWaits) {
  testing::TTempFolder folder;
  setenv("TELLORA_CONFIG", (folder / "tellora.ini").c_str(), 1);
  testing::WriteFile(folder / "tellora.ini", "[CommPortSettings]\nWriteDelay=70\nBAUDRate=19200\n");
  const struct {
    std::vector<std::string> pacing;
    std::string sent;
  } cases[] = {
      {{}, "w27 d70 w7 d70 w3 d70 w1 "},
      {{"--delay", "25"}, "w27 d25 w7 d25 w3 d25 w1 "},
      {{"--pace", "allophone"}, "w27 d130 w7 d70 w3 d100 w1 "},
  };
  for (const auto& c : cases) {
    TCommand tellora;
    std::vector<std::string> args{"hex", "--format", "arduino", "--codes", "HH1 EH PA4"};
    args.insert(args.end(), c.pacing.begin(), c.pacing.end());
    const TCommandResult run = tellora.Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Serial.begin(19200)"), std::string::npos) << run.out;
    testing::WriteFile(folder / "sketch.cpp",
                       "#include <stdint.h>\n#include <stddef.h>\n#include <stdio.h>\n"
                       "struct { void write(uint8_t b) { printf(\"w%u \", b); } } Serial;\n"
                       "void delay(unsigned long ms) { printf(\"d%lu \", ms); }\n" +
                           run.out + "int main() { say_hh1_eh_pa4(); }\n");
    ASSERT_EQ(Shell("cd '" + folder.Path() + "' && '" TELLORA_CXX_COMPILER "' -Wall -Wextra -Werror sketch.cpp "
                    "-o sketch 2> errors.txt && ./sketch > sent.txt"),
              0)
        << Contents(folder / "errors.txt") << run.out;
    EXPECT_EQ(Contents(folder / "sent.txt"), c.sent) << run.out;
  }
  unsetenv("TELLORA_CONFIG");
}

TEST(Command, UsageErrorsExitWithStatusTwoAndHelpAndVersionWithZero) {
  TCommand tellora;
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"frobnicate"}, {"hex", "--no-such-option"},
                                                                {"wav", "hi"}, {"send", "--parity", "odd-ish", "x"}}) {
    const TCommandResult run = tellora.Run(args);
    EXPECT_EQ(run.status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("tellora --help"), std::string::npos) << run.err;
  }
  const TCommandResult help = tellora.Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("hex"), std::string::npos);
  const TCommandResult version = tellora.Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tellora " TELLORA_VERSION_STRING "\n");
}

}  // namespace
}  // namespace tellora::test
