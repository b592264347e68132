// tellora hex, run in-process.
#include "cli_test_support.h"
#include "tellora/translator.hpp"
#include "tellora/version.h"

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
