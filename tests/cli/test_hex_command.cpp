// Runs the built tellora tool as a user would, through the shell.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "sp0256emulator.h"
#include "text_bytes.h"

namespace {

struct ToolRun {
  std::string out;
  int status;
};

// Runs "tellora ARGS" with the given standard input; standard error goes to the output too
// when mergeStderr is set.
ToolRun Tellora(const std::string& args, const std::string& input = "", bool mergeStderr = false) {
  // The shell's printf expands backslash escapes in input, so a test can send line breaks as \n.
  // Input sits between single quotes and must not hold one itself, while args goes to the shell as
  // it stands, so each test does its own quoting there.
  const std::string command = "printf '%b' '" + input + "' | " TELLORA_CLI " " + args +
                              (mergeStderr ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = popen(command.c_str(), "r");
  ToolRun run{"", -1};
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
  // A pipeline's status is that of its last command, so this is tellora's exit status and not
  // printf's.
  run.status = WEXITSTATUS(pclose(pipe));
  return run;
}

// Runs the translator inside the test process, so the expected codes follow the engine and a
// mismatch points at how the tool takes its input or prints.
std::string ExpectedHex(const std::string& text) {
  tellora::TSP0256Emulator engine;
  engine.Translate(tellora::ToEngineBytes(text).c_str());
  return tellora::HexList(engine.GetCodes());
}

TEST(HexCommand, PrintsTheHexListOfItsArgument) {
  const ToolRun run = Tellora("hex '%,'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "0x09, 0x34, 0x37, 0x07, 0x0B, 0x0D, 0x04, \n");
}

TEST(HexCommand, PrintsAnEmptyLineForNoCodes) {
  EXPECT_EQ(Tellora("hex ' '").out, "\n");
  // An empty argument is still an argument: the % waiting on standard input is not translated.
  EXPECT_EQ(Tellora("hex ''", "%").out, "\n");
}

TEST(HexCommand, ReadsStandardInputLineByLine) {
  // The tool receives the three lines "%", "" and "&.", and the blank one must still give an empty
  // output line.
  const ToolRun run = Tellora("hex", "%\\n\\n&.\\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, ExpectedHex("%") + "\n\n" + ExpectedHex("&.") + "\n");
  EXPECT_EQ(Tellora("hex -", "%\\n").out, ExpectedHex("%") + "\n");
}

TEST(HexCommand, TakesUtf8AndLatin1Alike) {
  const std::string utf8 = Tellora("hex 'caf\xC3\xA9 \xE2\x82\xAC'").out;
  // The octal escapes 351 and 277 are the bytes 0xE9 and 0xBF, the single-byte forms of the two
  // UTF-8 sequences above.
  EXPECT_EQ(utf8, Tellora("hex \"$(printf 'caf\\351 \\277')\"").out);
  EXPECT_EQ(utf8, ExpectedHex("caf\xE9 \xBF") + "\n");
}

// The format prints one % for each argument and shows none of the argument itself, so seq 100
// yields a hundred % signs.
TEST(HexCommand, PassesTheTranslatorsDiagnosticsToStandardError) {
  // A text too long for the code string is cut short, and says so.
  const ToolRun run = Tellora("hex \"$(printf '%%%.0s' $(seq 100))\"", "", true);
  EXPECT_NE(run.out.find("Code string full: codes after the first 254 are dropped.\n"),
            std::string::npos);
}

TEST(HexCommand, UsageErrorsExitWithStatusTwo) {
  EXPECT_EQ(Tellora("").status, 2);
  EXPECT_EQ(Tellora("frobnicate").status, 2);
  EXPECT_EQ(Tellora("hex --no-such-option").status, 2);
  EXPECT_EQ(Tellora("--help").status, 0);
  const ToolRun version = Tellora("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("tellora "), std::string::npos);
}

}  // namespace
