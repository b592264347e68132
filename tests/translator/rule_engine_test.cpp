#include <string>
#include <vector>

#include "engine_test_support.h"
#include "translator/translator_impl.h"

namespace tellora::test {
namespace {

struct ContextCase {
  const char* context;
  const char* text;
  int place;
  bool fits;
};

std::string Describe(const ContextCase& c) {
  return std::string("context \"") + c.context + "\" at " + std::to_string(c.place) + " of \"" +
         c.text + "\"";
}

TEST(LeftContext, Symbols) {
  // clang-format off
  const ContextCase cases[] = {
      {"", " X ", 0, true},
      {" ", " RYE ", 0, true},
      {"R", " RYE ", 1, true},
      {"Q", " RYE ", 1, false},
      // "#" takes every vowel letter, "^" exactly one consonant.
      {"^#", " BEAD ", 3, true},
      {"^^#", " BEAD ", 3, false},
      {"#", " RYE ", 2, false},  // Y is not a vowel letter
      // ":" takes as many consonant letters as stand there, possibly none; never gives back.
      {" :", " RYE ", 2, true},
      {"+:", " RYE ", 2, false},
      {"+", " RYE ", 2, true},
      {"#:", " STRONG ", 3, false},
      {"#:", " AXLE ", 3, true},
      {".", " BEND ", 1, true},
      {".", " PEND ", 1, false},
      // Neither "#" nor ":" passes the leading blank; nothing before the text is read.
      {"#", " A ", 0, false},
      {":", " A ", 0, true},
      {" ", " A ", -1, false},
      {"::", " A ", -1, false},
      {"  ", " A ", 0, false},
  };
  // clang-format on
  for (const ContextCase& c : cases) {
    EXPECT_EQ(LeftContextMatches(c.context, c.text, c.place), c.fits) << Describe(c);
  }
}

TEST(RightContext, Symbols) {
  // clang-format off
  const ContextCase cases[] = {
      {"", " X ", 2, true},
      {" ", " RYE ", 4, true},
      {"#", " BEAD ", 2, true},
      {"#D", " BEAD ", 2, true},
      {"#A", " BEAD ", 2, false},  // greedy: the vowels are already taken
      {":", " A ", 2, true},
      {":#", " STRONG ", 1, true},
      {"^^", " STRONG ", 1, true},
      {"+", " CITY ", 2, true},
      {"+", " CAT ", 2, false},
      {"%", " BEARER ", 5, true},
      {"% ", " BEARER ", 5, true},
      {"% ", " BEARING ", 5, true},
      {"%", " BEARD ", 5, false},
      {"% ", " COMELY ", 4, true},
      {"%L", " COMEL ", 4, true},  // E without Y after L: only the E is taken
      {"% ", " HOPES ", 4, true},
      {"% ", " HOPED ", 4, true},
      {"%", " KIN ", 2, false},
      {"%", " ", 1, false},  // the NUL is in no class
      {"#", " A", 2, false},
  };
  // clang-format on
  for (const ContextCase& c : cases) {
    EXPECT_EQ(RightContextMatches(c.context, c.text, c.place), c.fits) << Describe(c);
  }
}

TEST(Contexts, UnknownSymbolsFailWithADiagnostic) {
  bool fits = true;
  EXPECT_EQ(StderrOf([&] { fits = LeftContextMatches("%", " BE ", 1); }),
            "Bad char in left rule: '%'\n");
  EXPECT_FALSE(fits);
  EXPECT_EQ(StderrOf([&] { fits = RightContextMatches("*", " BE ", 2); }),
            "Bad char in right rule:'*'\n");
  EXPECT_FALSE(fits);
}

TEST(LetterClasses, YIsAConsonantLetter) {
  EXPECT_TRUE(IsVowelLetter('A'));
  EXPECT_TRUE(IsVowelLetter('U'));
  EXPECT_FALSE(IsVowelLetter('Y'));
  EXPECT_TRUE(IsConsonantLetter('Y'));
  EXPECT_FALSE(IsConsonantLetter('E'));
  for (int c : {int{' '}, int{'\''}, 0, int{'b'}, int{'1'}}) {
    EXPECT_FALSE(IsVowelLetter(c)) << c;
    EXPECT_FALSE(IsConsonantLetter(c)) << c;
  }
}

// A small list to show the order of the search and what a match consumes.
// clang-format off
const TRule kTestRules[] = {
    {"Q", "AB", "", "P1"},  // left context fails before the right one is looked at
    {"", "AB", "*", "P2"},  // would print a diagnostic if its right context were tested
    {"", "ABC", "", "P3"},
    {"", "AB", "", "P4"},
    {"", nullptr, "", ""},
};
// clang-format on

TEST(MatchRuleList, AppliesTheFirstFittingRuleAndReturnsThePositionAfterIt) {
  TSP0256Emulator engine;
  int next = 0;
  std::string err = StderrOf([&] { next = engine.MatchRuleList(" ABD ", 1, kTestRules); });
  EXPECT_EQ(next, 3);
  EXPECT_EQ(Codes(engine.GetCodes()), std::vector<int>{3});
  EXPECT_EQ(err, "Bad char in right rule:'*'\n");

  engine.Translate("");
  StderrOf([&] { next = engine.MatchRuleList(" QAB", 2, kTestRules); });
  EXPECT_EQ(next, 4);
  EXPECT_EQ(Codes(engine.GetCodes()), std::vector<int>{0});
}

TEST(MatchRuleList, TheTextsNulNeverMatches) {
  TSP0256Emulator engine;
  int next = 0;
  StderrOf([&] { next = engine.MatchRuleList("AB", 0, kTestRules); });
  EXPECT_EQ(next, 2);
  EXPECT_EQ(Codes(engine.GetCodes()), std::vector<int>{3});
}

TEST(MatchRuleList, WithoutAFittingRuleSkipsOneCharacterAndSaysSo) {
  TSP0256Emulator engine;
  int next = 0;
  const std::string err =
      StderrOf([&] { next = engine.MatchRuleList("5 ", 0, kPunctuationRules); });
  EXPECT_EQ(next, 1);
  EXPECT_TRUE(Codes(engine.GetCodes()).empty());
  EXPECT_EQ(err, "Error: Can't find rule for: '5' in \"5 \"\n");
}

struct PunctuationCase {
  const char* text;
  int position;
  int next;
  std::vector<int> codes;
};

TEST(PunctuationRules, PausesAndApostropheS) {
  // clang-format off
  const PunctuationCase cases[] = {
      {". ", 0, 1, {4, 4, 3}},
      {"? ", 0, 1, {4, 4, 3}},
      {"! ", 0, 1, {4, 4, 3}},
      {", ", 0, 1, {4}},
      {"; ", 0, 1, {4}},
      {": ", 0, 1, {4}},
      {"- ", 0, 1, {3}},
      {" X ", 2, 3, {3, 2}},
      {" PH.D ", 3, 4, {}},        // a full stop before a letter is silent
      {" JOHN'S ", 5, 7, {43}},    // after a voiced consonant
      {" SHOE'S ", 5, 7, {43}},    // after a vowel letter
      {" IT'S ", 3, 4, {0}},       // after T: the apostrophe alone
      {" '", 1, 2, {0}},
  };
  // clang-format on
  for (const PunctuationCase& c : cases) {
    TSP0256Emulator engine;
    EXPECT_EQ(engine.MatchRuleList(c.text, c.position, kPunctuationRules), c.next) << c.text;
    EXPECT_EQ(Codes(engine.GetCodes()), c.codes) << c.text;
  }
}

TEST(WordToNotation, EndsEveryWordWithTheWordEndPause) {
  TSP0256Emulator engine;
  engine.WordToNotation(" ' ");
  EXPECT_EQ(Codes(engine.GetCodes()), (std::vector<int>{0, 3, 2}));
  engine.Translate("");
  engine.WordToNotation("  ");  // the empty tail of a word of exactly one chunk
  EXPECT_EQ(Codes(engine.GetCodes()), (std::vector<int>{3, 2}));
}

// The translator's steps report to the engine's sink, or to standard error without one.
TEST(Diagnostics, GoToTheSinkOfTheTranslator) {
  TRecordingSink sink;
  TSP0256Emulator engine;
  engine.SetDiagnosticSink(&sink);
  engine.AddNotation("yU2");
  engine.MatchRuleList("5 ", 0, kPunctuationRules);
  engine.SetRuleTrace(true);
  engine.WordToNotation(" A ");
  // clang-format off
  const std::vector<std::pair<DiagnosticKind, std::string>> expected = {
      {DiagnosticKind::UnknownToken, "Phoneme \"U2\" in string \"yU2\" not in allophone table!"},
      {DiagnosticKind::NoRule, "Error: Can't find rule for: '5' in \"5 \""},
      {DiagnosticKind::RuleFired, "\u2423[A]\u2423 -> \"EHEY\""},
      {DiagnosticKind::RuleFired, "[\u2423] -> \" P4P3 \""},
  };
  // clang-format on
  EXPECT_EQ(sink.lines, expected);
  // Without a sink of its own, a translator writes them on standard error.
  engine.SetDiagnosticSink(nullptr);
  testing::internal::CaptureStderr();
  engine.AddNotation("x");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Phoneme \"x\" in string \"x\" not in allophone table!\n");
}

}  // namespace
}  // namespace tellora::test
