// tellora hex, run in-process. The listings for firmware are built with the real compilers.
#include <sys/wait.h>

#include <cstdlib>

#include "cli_test_support.h"
#include "tellora/translator.hpp"
#include "tellora/version.h"
#include "wav_fixtures.h"

namespace tellora::test {
namespace {

// One Translate call fills one CodeString, so this serves only texts whose codes fit in it; longer
// ones go through WholeHex. The list ends in ", " without a line end, so callers add "\n"
// themselves, and a text without codes gives an empty string.
std::string ExpectedHex(const std::string& text) {
  Translator translator;
  CodeString codes;
  translator.Translate(text, codes);
  return HexList(codes);
}

// Every code of a text of any length, as the translator gives it piece by piece.
std::string WholeHex(const std::string& text) {
  Translator translator;
  std::vector<Code> codes;
  TranslateText(translator, text, codes);
  return HexList(codes);
}

std::string Repeated(const std::string& text, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i) all += text;
  return all;
}

// Little-endian UTF-16 of ASCII text.
std::string Utf16Le(const std::string& ascii) {
  // The braces build a two-character string from c and '\0', so the NUL is kept as data: "Hi"
  // becomes the four bytes 'H', 0, 'i', 0. Adding "\0" as a literal would append nothing, since a
  // literal read as a C string ends at its first NUL.
  std::string units;
  for (const char c : ascii) units += std::string{c, '\0'};
  return units;
}

TEST(HexCommand, PrintsTheHexListOfItsArgumentOrOfEachLineOfStandardInput) {
  TCommand tellora;
  // Each row gives the arguments, the standard input and the expected output. In the row with an
  // empty argument the input "%" must be left unread: an empty argument is still a text, and
  // prints an empty line. The euro sign has no place in Latin-1 and is expected as \xBF, while the
  // typographic ellipsis becomes three full stops.
  const struct {
    std::vector<std::string> args;
    std::string input, out;
  } cases[] = {
      {{"hex", "%,"}, "", "0x09, 0x34, 0x37, 0x07, 0x0B, 0x0D, 0x04, \n"},
      {{"hex", " "}, "", "\n"},  // no codes: an empty line
      {{"hex", ""}, "%", "\n"},
      {{"hex"}, "%\n\n&.\n", ExpectedHex("%") + "\n\n" + ExpectedHex("&.") + "\n"},
      {{"hex", "-"}, "%\n", ExpectedHex("%") + "\n"},
      // UTF-8 and Latin-1 alike; typographic punctuation as its plain form.
      {{"hex", "caf\xC3\xA9 \xE2\x82\xAC"}, "", ExpectedHex("caf\xE9 \xBF") + "\n"},
      {{"hex"}, "caf\xE9 \xBF\n", ExpectedHex("caf\xE9 \xBF") + "\n"},
      {{"hex", "don\u2019t\u2026"}, "", ExpectedHex("don't...") + "\n"},
      // Words are joined by blanks, as say and wav join them.
      {{"hex", "Hello,", "world"}, "", ExpectedHex("Hello, world") + "\n"},
  };
  for (const auto& c : cases) {
    const TCommandResult run = tellora.Run(c.args, c.input);
    EXPECT_EQ(run.status, 0) << c.args.back();
    EXPECT_EQ(run.out, c.out) << c.args.back();
    EXPECT_EQ(run.err, "") << c.args.back();
  }
  // The same TCommand ran every row, so this one check after the loop covers them all.
  EXPECT_EQ(tellora.outputsOpened, 0);
}

// 100 signs or four long numbers need more codes than one translation holds; none is lost, and
// each line of text is still one line of codes, however long.
TEST(HexCommand, PrintsEveryCodeOfALineOnOneLine) {
  TCommand tellora;
  const std::string numbers = "7777777 7777777 7777777 7777777";
  // 300,000 bytes in one line, with blanks throughout, so the text can be divided between words.
  const std::string longLine = Repeated("hi ", 100000);  // longer than a block of input
  const std::string longWord =
      Repeated("\xC3\xA9", 40000);  // no blank to cut at, two bytes a character
  // The last row has no line end after its 80,000 bytes of input, yet its codes must still be
  // closed by one. Its expected value is the list for a single character repeated 40,000 times, so
  // a character split between two blocks of input would show up as a difference.
  const struct {
    std::vector<std::string> args;
    std::string input, out;
  } cases[] = {
      {{"hex", std::string(100, '%')}, "", WholeHex(std::string(100, '%')) + "\n"},
      {{"hex", numbers}, "", WholeHex(numbers) + "\n"},
      {{"hex"}, numbers + "\n%\n", WholeHex(numbers) + "\n" + ExpectedHex("%") + "\n"},
      {{"hex"}, longLine + "\n", WholeHex(longLine) + "\n"},
      {{"hex"}, longWord, Repeated(ExpectedHex("\xC3\xA9"), 40000) + "\n"},
  };
  for (const auto& c : cases) {
    const TCommandResult run = tellora.Run(c.args, c.input);
    EXPECT_EQ(run.status, 0);
    // The size of the input names the row, since the texts themselves run to hundreds of thousands
    // of bytes.
    EXPECT_EQ(run.out, c.out) << c.input.size();
    EXPECT_EQ(run.err, "");  // in particular no "Code string full"
  }
  // Guards the test's own premise. A code such as "0x09, " takes six characters, so a list longer
  // than 6 * kCapacity holds more codes than one CodeString can; if the capacity grew past that,
  // the rows above would no longer test long lines.
  EXPECT_GT(WholeHex(numbers).size(), 6 * CodeString::kCapacity);
}

// A byte-order mark says how to read standard input; NUL bytes without one are skipped, and
// said so once.
TEST(HexCommand, ReadsUtf16AndUtf32InputByItsByteOrderMarkAndSkipsNulBytes) {
  TCommand tellora;
  const std::string text = "Hi there.\n42\n";
  const std::string expected = ExpectedHex("Hi there.") + "\n" + ExpectedHex("42") + "\n";
  // The unit is built from single characters, as in Utf16Le, so that its three NULs survive;
  // big-endian puts them before the character, little-endian after it.
  std::string utf32be;
  for (const char c : text) utf32be += std::string{'\0', '\0', '\0', c};
  std::string utf32le;
  for (const char c : text) utf32le += std::string{c, '\0', '\0', '\0'};
  // The UTF-16BE row puts a NUL before the little-endian bytes and cuts the one left over: 13
  // characters give 27 bytes, of which 26 are kept, now in the order 0, 'H', 0, 'i'. Marks that
  // hold NULs need an explicit length of 4. The UTF-32LE mark starts with the UTF-16LE one, so the
  // longer must be tried first. A surrogate pair and a lone surrogate each become one \xBF, and
  // the "b" after them is kept. "a\xBF" and "b" are separate literals because "b" would otherwise
  // be read as another hex digit.
  const struct {
    const char* name;
    std::string input, out, err;
  } cases[] = {
      {"UTF-16LE", "\xFF\xFE" + Utf16Le(text), expected, ""},
      {"UTF-16BE", "\xFE\xFF" + ('\0' + Utf16Le(text)).substr(0, 2 * text.size()), expected, ""},
      {"UTF-32LE", std::string("\xFF\xFE\0\0", 4) + utf32le, expected, ""},
      {"UTF-32BE", std::string("\0\0\xFE\xFF", 4) + utf32be, expected, ""},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + text, expected, ""},
      {"UTF-16LE mark alone", "\xFF\xFE", "", ""},
      {"UTF-16LE pasted quote", "\xFF\xFE" + Utf16Le("don") + "\x19\x20" + Utf16Le("t\n"),
       ExpectedHex("don't") + "\n", ""},
      {"UTF-16LE surrogate pair",
       "\xFF\xFE" + Utf16Le("a") + std::string("\x3D\xD8\x00\xDE", 4) + Utf16Le("b\n"),
       ExpectedHex("a\xBF"
                   "b") +
           "\n",
       ""},
      {"UTF-16LE lone surrogate", "\xFF\xFE" + Utf16Le("a") + "\x3D\xD8" + Utf16Le("b\n"),
       ExpectedHex("a\xBF"
                   "b") +
           "\n",
       ""},
      {"UTF-16 without a mark", Utf16Le(text), expected,
       "tellora: the input holds NUL bytes, which are skipped (UTF-16 or UTF-32 text is read as "
       "such "
       "only after a byte-order mark)\n"},
  };
  for (const auto& c : cases) {
    const TCommandResult run = tellora.Run({"hex"}, c.input);
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.out, c.out) << c.name;
    // Comparing the whole of standard error also proves that the note on NUL bytes comes once,
    // although the input holds 13 of them, and that the rows with a mark print no note.
    EXPECT_EQ(run.err, c.err) << c.name;
  }
}

TEST(HexCommand, AFailedWriteToStandardOutputFailsTheCommand) {
  TCommand tellora;
  // Makes writes to standard output fail as on a full disk. The command must notice this and end
  // with status 1, not the 2 of a usage error.
  tellora.outputFull = true;
  const TCommandResult run = tellora.Run({"hex", "hello"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tellora: cannot write to standard output: No space left on device\n");
}

TEST(HexCommand, ReadingATerminalSaysHowToEndTheTextOnce) {
  TCommand tellora;
  tellora.inputIsTerminal = true;
  const std::string hint =
      "tellora: reading the text from the terminal, a line at a time; Ctrl-D ends it\n";
  // Two lines are read here, and the exact comparison shows that the hint is not repeated for the
  // second. The last run takes its text from the argument, reads nothing from the terminal and so
  // must give no hint.
  EXPECT_EQ(tellora.Run({"hex"}, "hi\nthere\n").err, hint);
  EXPECT_EQ(tellora.Run({"hex", "-"}, "hi\n").err, hint);
  EXPECT_EQ(tellora.Run({"hex", "hi"}).err, "");
}

TEST(HexCommand, WritesTheTranslatorsDiagnosticsAndTheTraceOnStandardError) {
  TCommand tellora;
  const TCommandResult traced = tellora.Run({"hex", "--trace", "he"});
  // The trace goes to standard error, so the codes on standard output must be the same as without
  // it.
  EXPECT_EQ(traced.out, ExpectedHex("he") + "\n");
  EXPECT_NE(traced.err.find("[H]# -> \"h\"\n"), std::string::npos) << traced.err;
  EXPECT_NE(traced.err.find("[\u2423] -> \" P4P3 \"\n"), std::string::npos) << traced.err;
}

std::vector<Code> Translated(const std::string& text) {
  Translator translator;
  CodeString codes;
  translator.Translate(text, codes);
  // Copies the codes out of the local CodeString, which ends with this call. As in ExpectedHex,
  // the text must fit in one translation.
  return {codes.begin(), codes.end()};
}

TEST(HexCommand, CodesWrittenByHandAndNamesInsteadOfHex) {
  TCommand tellora;
  // Hand-written codes may be names in either case, decimal or hex numbers, split by blanks or
  // commas: 45 is 0x2D, which is LL, and "ax" is AX. An empty line of input stays an empty line of
  // output. The bin format writes the bare bytes with no line end, and its expected string needs
  // the length 3 because its first byte is NUL. JSON repeats the text as it was typed.
  const struct {
    std::vector<std::string> args;
    std::string input, out;
  } cases[] = {
      {{"hex", "--names", "Hello"}, "", NameList(Translated("Hello")) + "\n"},
      {{"hex", "--format", "names"},
       "%\n&\n",
       NameList(Translated("%")) + "\n" + NameList(Translated("&")) + "\n"},
      {{"hex", "--codes", "HH1 EH LL AX OW PA4"}, "", "0x1B, 0x07, 0x2D, 0x0F, 0x35, 0x03, \n"},
      {{"hex", "--codes", "--names", "0x1B, 0x07, 45 ax"}, "", "HH1 EH LL AX\n"},
      {{"hex", "--codes"}, "pa1\n\n63\n", "0x00, \n\n0x3F, \n"},
      {{"hex", "--format", "bin", "--codes", "0 63 27"}, "", std::string("\x00\x3F\x1B", 3)},
      {{"hex", "--format", "json", "--codes", "HH1 0x07"},
       "",
       "{\"text\":\"HH1 "
       "0x07\",\"codes\":[27,7],\"names\":[\"HH1\",\"EH\"],\"durations\":[130,70]}\n"},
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
  // 64 is the first number past the range, and the 0x18 of "AA" before it shows that lines are
  // printed as they are read, not held back until all are checked. Rows with an empty err fix the
  // status, the output and the number of lines, but leave the wording open.
  const struct {
    std::vector<std::string> args;
    std::string input, out, err;
  } cases[] = {
      {{"hex", "--codes", "HH1 HH EH"},
       "",
       "",
       "tellora: unknown allophone \"HH\" (nearest: HH1, HH2)\n"},
      // Lines before the bad one are printed; none after it is read.
      {{"hex", "--codes"},
       "AA\n64\nEH\n",
       "0x18, \n",
       "tellora: \"64\" is not an allophone code (0 to 63, or 0x00 to 0x3F)\n"},
      {{"hex", "--delay", "5", "hi"},
       "",
       "",
       "tellora: --delay and --pace go with --format arduino (see tellora hex --help)\n"},
      {{"hex", "--names", "--format", "c", "hi"}, "", "", ""},
      {{"hex", "--trace", "--codes", "AA"}, "", "", ""},
      {{"hex", "--format", "basic", "hi"}, "", "", ""},
  };
  for (const auto& c : cases) {
    const TCommandResult run = tellora.Run(c.args, c.input);
    EXPECT_EQ(run.status, 2) << c.args.back();
    EXPECT_EQ(run.out, c.out) << c.args.back();
    // A usage error is told in exactly one line, whatever its wording.
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    }
  }
}

TEST(HexCommand, ReadsAFileAsStandardInput) {
  testing::TTempFolder folder;
  const std::string text = "Hello, world\n%\n";
  testing::WriteFile(folder / "lines.txt", text);
  TCommand tellora;
  const std::string expected = tellora.Run({"hex"}, text).out;
  // The first list names the file, the second reads "-", which stands for standard input. The text
  // is fed in the second case alone, so in the first the output can come from nowhere but the
  // file.
  for (const auto& args : std::vector<std::vector<std::string>>{{"hex", "-f", folder / "lines.txt"},
                                                                {"hex", "--file", "-"}}) {
    const TCommandResult run = tellora.Run(args, args.back() == "-" ? text : "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected) << args.back();
  }
  // Without --name an array is called after its text: "Hello, world" gives hello_world. With
  // --name the second line of the file, "%", needs a name of its own and gets greeting_2.
  const TCommandResult c = tellora.Run({"hex", "--format", "c", "-f", folder / "lines.txt"});
  EXPECT_NE(c.out.find("const uint8_t hello_world[]"), std::string::npos) << c.out;
  const TCommandResult named =
      tellora.Run({"hex", "--format", "c", "--name", "greeting", "-f", folder / "lines.txt"});
  EXPECT_NE(named.out.find("const uint8_t greeting[]"), std::string::npos) << named.out;
  EXPECT_NE(named.out.find("const uint8_t greeting_2[]"), std::string::npos) << named.out;
}

// Runs a shell command line; its exit status.
int Shell(const std::string& command) {
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, not the exit code itself. A command that did not exit
  // normally, for instance one ended by a signal, gives -1, which can't be mistaken for the 0 the
  // tests expect.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string Contents(const std::string& path) {
  const auto bytes = testing::ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

// Decimal codes, each followed by a blank, to match what the "%u " of the compiled program prints:
// the codes 27 and 7 give "27 7 ".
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
  const std::string lines = "Hello, world\nhello world\n\nint main\nA */ comment /* \\\n42.\n";
  const TCommandResult run = tellora.Run({"hex", "--format", "c"}, lines);
  ASSERT_EQ(run.status, 0) << run.err;
  // The added main prints hello_world_2, the array whose name had to be changed. Its return
  // statement names three more arrays, so the build fails if one is missing or called otherwise;
  // no array has size 0, so the comparison is false and the status is 0.
  testing::WriteFile(folder / "listing.c",
                     run.out +
                         "#include <stdio.h>\n"
                         "int main(void) {\n"
                         "  for (unsigned i = 0; i < sizeof hello_world_2; i++) printf(\"%u \", "
                         "hello_world_2[i]);\n"
                         "  return sizeof int_main + sizeof a_comment + sizeof codes_42 == 0;\n"
                         "}\n");
  // -Werror turns any warning into a failed build, and && keeps the program from running after
  // one. The compiler's messages go to a file in the folder, from which they are shown when the
  // check fails.
  ASSERT_EQ(Shell("cd '" + folder.Path() +
                  "' && '" TELLORA_C_COMPILER "' -std=c99 -Wall -Wextra -pedantic -Werror "
                  "listing.c -o listing 2> errors.txt && ./listing > bytes.txt"),
            0)
      << Contents(folder / "errors.txt") << run.out;
  EXPECT_EQ(Contents(folder / "bytes.txt"), ExpectedBytes(Translated("hello world")));
}

// The Arduino fragment, built against a stand-in for the board's Serial and delay, writes each
// code, waits, and ends with 0x01, as tellora send does.
TEST(HexCommand, TheArduinoFragmentSendsTheCodesWithTheirWaits) {
  testing::TTempFolder folder;
  // Points the command at an options file in the temporary folder, so the settings of whoever runs
  // the tests play no part. The 70 and 19200 written to it must turn up in the sketch.
  setenv("TELLORA_CONFIG", (folder / "tellora.ini").c_str(), 1);
  testing::WriteFile(folder / "tellora.ini", "[CommPortSettings]\nWriteDelay=70\nBAUDRate=19200\n");
  // In sent, "w" is a byte written and "d" a wait in milliseconds: HH1, EH and PA4 are 27, 7 and
  // 3. An option on the command line beats the 70 of the file, and --pace allophone uses each
  // code's own duration, 130, 70 and 100. No wait follows the closing w1. Without --name the
  // function is called after the codes as typed.
  const struct {
    std::vector<std::string> options;
    std::string sent;
    std::string function = "say_hh1_eh_pa4";
  } cases[] = {
      {{}, "w27 d70 w7 d70 w3 d70 w1 "},
      {{"--delay", "25"}, "w27 d25 w7 d25 w3 d25 w1 "},
      {{"--pace", "allophone"}, "w27 d130 w7 d70 w3 d100 w1 "},
      {{"--name", "greeting"}, "w27 d70 w7 d70 w3 d70 w1 ", "say_greeting"},
  };
  for (const auto& c : cases) {
    TCommand tellora;
    std::vector<std::string> args{"hex", "--format", "arduino", "--codes", "HH1 EH PA4"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const TCommandResult run = tellora.Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Serial.begin(19200)"), std::string::npos) << run.out;
    testing::WriteFile(folder / "sketch.cpp",
                       "#include <stdint.h>\n#include <stddef.h>\n#include <stdio.h>\n"
                       "struct { void write(uint8_t b) { printf(\"w%u \", b); } } Serial;\n"
                       "void delay(unsigned long ms) { printf(\"d%lu \", ms); }\n" +
                           run.out + "int main() { " + c.function + "(); }\n");
    ASSERT_EQ(Shell("cd '" + folder.Path() +
                    "' && '" TELLORA_CXX_COMPILER "' -Wall -Wextra -Werror sketch.cpp "
                    "-o sketch 2> errors.txt && ./sketch > sent.txt"),
              0)
        << Contents(folder / "errors.txt") << run.out;
    EXPECT_EQ(Contents(folder / "sent.txt"), c.sent) << run.out;
  }
  unsetenv("TELLORA_CONFIG");
}

// The bit rate goes into the sketch: a value that is no number is refused, as send refuses it,
// and nothing of it is printed.
TEST(HexCommand, TheArduinoFragmentTakesNoBitRateThatSendWouldRefuse) {
  testing::TTempFolder folder;
  setenv("TELLORA_CONFIG", (folder / "tellora.ini").c_str(), 1);
  // The first value starts with a good number, so a reader that stopped at the first character
  // that is no digit would accept it. The second is a number, but not a usable rate.
  for (const char* rate : {"9600) */ evil(); /* (", "-1", "fast"}) {
    testing::WriteFile(folder / "tellora.ini",
                       std::string("[CommPortSettings]\nBAUDRate=") + rate + "\n");
    TCommand tellora;
    const TCommandResult run = tellora.Run({"hex", "--format", "arduino", "hi"});
    EXPECT_EQ(run.status, 1) << rate;
    EXPECT_EQ(run.out, "") << rate;
    // rfind from position 0 can match only at the very start, so this asks that the message begins
    // with these words, whatever follows.
    EXPECT_EQ(run.err.rfind("tellora: Bits per second: '", 0), 0u) << run.err;
    EXPECT_EQ(Lines(run.err), 1) << run.err;
  }
  unsetenv("TELLORA_CONFIG");
}

TEST(Command, VersionPrintsTheVersion) {
  TCommand tellora;
  const TCommandResult version = tellora.Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tellora " TELLORA_VERSION_STRING "\n");
}

// Every value is checked when the command line is read, and a bad one named in plain words.
TEST(Command, OptionValuesAreCheckedAtOnceWithAPlainMessage) {
  TCommand tellora;
  // Each text in says is a part to be found in the message, not the whole of it. The numbers sit
  // at the limits: 4294967296 is 2 to the power 32, one more than 32 bits hold, and 10000 is the
  // first delay past 9999.
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"send", "--baud", "-1", "x"},
       "--baud: '-1' is not a number of bits per second, such as 9600"},
      {{"send", "--baud", "4294967296", "x"},
       "--baud: '4294967296' is not a number of bits per second"},
      {{"send", "--baud", "fast", "x"}, "--baud: 'fast' is not a number of bits per second"},
      {{"send", "--data-bits", "9", "x"}, "--data-bits: '9' is not a number of data bits: 5 to 8"},
      {{"send", "--delay", "-1", "x"},
       "--delay: '-1' is not a write delay: 0 to 9999 milliseconds"},
      {{"send", "--delay", "10000", "x"}, "--delay: '10000' is not a write delay"},
      {{"send", "--parity", "odd-ish", "x"},
       "--parity: 'odd-ish' is not one of none, odd, even, mark, space"},
      {{"send", "--stop-bits", "3", "x"}, "--stop-bits: '3' is not one of 1, 1.5, 2"},
      {{"send", "--port", "", "x"}, "--port: the port's name is empty"},
      {{"wav", "-o", "", "x"}, "the name of the file is empty"},
  };
  for (const auto& c : cases) {
    const TCommandResult run = tellora.Run(c.args);
    EXPECT_EQ(run.status, 2) << c.args[1] << " " << c.args[2];
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_LT(run.err.size(), 160u) << run.err;
  }
  // "ODD" in capitals must be accepted. Status 1 shows that the command got as far as the port,
  // which does not exist; a refused parity would have given 2.
  EXPECT_EQ(
      tellora.Run({"send", "--port", "/dev/tellora-no-such-port", "--parity", "ODD", "x"}).status,
      1);
}

// The rules by default, the dictionary when asked; the user's words before both, from --words,
// then $TELLORA_WORDS, then words.txt beside the options file. A line of theirs that cannot be
// read is told and skipped.
TEST(HexCommand, PronouncesByTheDictionaryWhenAskedAndByTheUsersWordsFirst) {
  testing::TTempFolder folder;
  // Moves the place where words.txt is looked for into the temporary folder, and the next line
  // clears any words file set in the environment, so that the first checks see no user words at
  // all.
  setenv("TELLORA_CONFIG", (folder / "tellora.ini").c_str(), 1);
  unsetenv("TELLORA_WORDS");
  TCommand tellora;
  const auto names = [&](const std::vector<std::string>& args) {
    std::vector<std::string> all{"hex", "--names"};
    all.insert(all.end(), args.begin(), args.end());
    return tellora.Run(all);
  };
  // The two ways differ in one vowel: the rules give "wind" AY, the dictionary IH. This makes it a
  // word that shows which of them was used.
  EXPECT_EQ(names({"the wind"}).out, "DH1 IY PA4 PA3 WW AY NN1 DD1 PA4 PA3\n");
  EXPECT_EQ(names({"--pronounce", "dictionary", "the wind"}).out,
            "DH1 IY PA4 PA3 WW IH NN1 DD1 PA4 PA3\n");
  EXPECT_EQ(names({"--pronounce", "rules", "the wind"}).out, names({"the wind"}).out);

  // Each file is made to win for one word. "wind" and "tellora" have different codes in different
  // files, and "zorp" is good in words.txt but has the bad PP9 in mine.txt.
  testing::WriteFile(folder / "words.txt", "wind PA1\nzorp ZZ OR PP\n");
  testing::WriteFile(folder / "env.txt", "tellora PA2\nwind WW IH NN1 DD1\n");
  testing::WriteFile(folder / "mine.txt", "tellora TT2 EH LL OR AX\nzorp ZZ OR PP9\n");
  EXPECT_EQ(names({"wind zorp"}).out, "PA1 PA4 PA3 ZZ OR PP PA4 PA3\n");
  setenv("TELLORA_WORDS", (folder / "env.txt").c_str(), 1);
  // All three files are now in play. "Tellora" comes from mine.txt, whatever its capitals, "wind"
  // from env.txt instead of the PA1 in words.txt, and "zorp" from words.txt, because its line in
  // mine.txt is skipped and must not hide the good one.
  const TCommandResult mine = names({"--words", folder / "mine.txt", "Tellora wind zorp"});
  EXPECT_EQ(mine.status, 0);
  EXPECT_EQ(mine.out, "TT2 EH LL OR AX PA4 PA3 WW IH NN1 DD1 PA4 PA3 ZZ OR PP PA4 PA3\n");
  EXPECT_EQ(mine.err, "tellora: " + (folder / "mine.txt") +
                          ":2: \"zorp\" has unknown allophone \"PP9\" (nearest: PP) (the line is "
                          "skipped)\n");
  const TCommandResult traced =
      tellora.Run({"hex", "--trace", "--pronounce", "dictionary", "tellora the"});
  EXPECT_NE(traced.err.find("TELLORA: user word, " + (folder / "env.txt") + ":1\n"),
            std::string::npos)
      << traced.err;
  EXPECT_NE(traced.err.find("THE: dictionary, DH IY0\n"), std::string::npos) << traced.err;

  // A missing file and a folder. A words file named by --words that can't be read at all stops the
  // command before it prints codes, unlike a single bad line, which is skipped with status 0.
  for (const std::string& bad : {folder / "none.txt", folder.Path()}) {
    const TCommandResult refused = names({"--words", bad, "hello"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind("tellora: cannot read the words file " + bad + ": ", 0), 0u)
        << refused.err;
  }
  // An unknown way to pronounce is a mistake in the command line, hence 2 and not 1.
  EXPECT_EQ(names({"--pronounce", "letters", "hello"}).status, 2);
  unsetenv("TELLORA_WORDS");
  unsetenv("TELLORA_CONFIG");
}

}  // namespace
}  // namespace tellora::test
