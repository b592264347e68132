// Words read by the letter rules, named letter by letter, or expanded as titles.
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "translator/char_names.h"

namespace tellora::test {
namespace {

// The codes the rules give a framed word, word-end pause included.
std::vector<int> RuleCodes(const std::string& framedWord) {
  TSP0256Emulator engine;
  engine.Translate("");
  engine.WordToNotation(framedWord.c_str());
  return Codes(engine.GetCodes());
}

std::vector<int> Name(char ch) { return NotationCodes(kCharNames[static_cast<int>(ch)]); }

// The keys of the rules that fire for a framed word, as the trace writes them (a blank shows as
// "␣"); the word-end pause and the outputs are left out.
std::vector<std::string> FiredRules(const std::string& framedWord) {
  TRecordingSink trace;
  TSP0256Emulator engine;
  engine.SetDiagnosticSink(&trace);
  engine.SetRuleTrace(true);
  engine.WordToNotation(framedWord.c_str());
  std::vector<std::string> keys;
  for (const auto& [kind, line] : trace.lines) {
    if (kind != DiagnosticKind::RuleFired) continue;
    const std::string key = line.substr(0, line.find(" -> "));
    if (key != "[␣]") keys.push_back(key);
  }
  return keys;
}

struct WordCase {
  std::string word;
  std::vector<int> codes;
};

TEST(LetterRules, WordsWithFixedPronunciations) {
  const std::vector<int> wordEnd = {3, 2};
  // clang-format off
  const WordCase cases[] = {
      {" THE ", {18, 19, 3, 2}},
      {" I ", {23, 6, 3, 2}},
      {" A ", {7, 20, 3, 2}},
      {" USA ", Join({NotationCodes("yUWP3AEssP3EHEY"), wordEnd})},
      {" OK ", Join({NotationCodes("OWP3kEHEY"), wordEnd})},
      {" TUESDAY ", Join({NotationCodes("tUWzP2dEY"), wordEnd})},
      {" II ", Join({NotationCodes("tUW"), wordEnd})},
      {" BOMB ", Join({NotationCodes("bAAm"), wordEnd})},
  };
  // clang-format on
  for (const WordCase& c : cases) EXPECT_EQ(RuleCodes(c.word), c.codes) << c.word;
}

TEST(LetterRules, IdleReportsTwoTokensWithoutAnAllophoneAndEndsOnASilentE) {
  std::vector<int> codes;
  const std::string diagnostics = StderrOf([&] { codes = RuleCodes(" IDLE "); });
  EXPECT_EQ(codes, (std::vector<int>{6, 33, 15, 45, 3, 2}));
  EXPECT_EQ(diagnostics,
            "Phoneme \"YY\" in string \"AYdAXlYYY\" not in allophone table!\n"
            "Phoneme \"Y\" in string \"AYdAXlYYY\" not in allophone table!\n");
  std::vector<std::string> fired;
  StderrOf([&] { fired = FiredRules(" IDLE "); });
  EXPECT_EQ(fired, (std::vector<std::string>{"␣[IDL]", "#:[E]␣"}));
}

struct FiredCase {
  std::string word;
  std::vector<std::string> rules;
};

TEST(LetterRules, ContextsPickTheRule) {
  // clang-format off
  const FiredCase cases[] = {
      {" HELLO ", {"[H]#", "[E]", "[L]", "L[L]", "[O]␣"}},  // the second L is silent
      {" JOHN ", {"[J]", "[O]", "[H]", "[N]"}},             // nothing before [H] takes the H
      {" DON'T ", {"␣[D]", "[ON'T]"}},                      // the apostrophe inside a match
      {" JOHN'S ", {"[J]", "[O]", "[H]", "[N]", ".['S]"}},  // 'S after a voiced consonant
      {" IT'S ", {"[I]", "[T]", "[']", "[S]"}},  // no 'S rule fits after T
      {" BEARER ", {"[BEAR]%", "[ER]"}},
      {" BEARING ", {"[BEAR]%", "[ING]"}},
      {" COMELY ", {"[COM]%", "#:[ELY]␣"}},
      {" UNDER ", {"␣[UN]:", "[D]", "[ER]"}},  // ":" also takes no consonant
      {" RYE ", {"[R]", "[Y]", "␣:[E]␣"}},     // "+:" fails: the colon took Y and R
  };
  // clang-format on
  for (const FiredCase& c : cases) {
    EXPECT_EQ(FiredRules(c.word), c.rules) << c.word;
  }
  EXPECT_NE(FiredRules(" BEARD ").front(), "[BEAR]%");
}

struct TranslationCase {
  std::string text;
  std::vector<int> codes;
};

TEST(ReadWord, DecidesHowAWordIsSaid) {
  const std::vector<int> fullStop = TranslationCodes(".");
  const std::vector<int> hyphen = {3};
  // clang-format off
  const TranslationCase cases[] = {
      {"hello", RuleCodes(" HELLO ")},
      {"I", RuleCodes(" I ")},
      {"a", RuleCodes(" A ")},
      {"b", Name('B')},
      {"X-ray", Join({Name('X'), RuleCodes(" RAY ")})},
      {"well-known", Join({RuleCodes(" WELL "), RuleCodes(" KNOWN ")})},
      {"A-1", Join({RuleCodes(" A "), hyphen, TranslationCodes("1")})},
      {"MP3", Join({Name('M'), Name('P'), TranslationCodes("3")})},
      {"A3", Join({Name('A'), TranslationCodes("3")})},
      {"J.", Join({Name('J'), fullStop})},
      {"I.", Join({RuleCodes(" I "), fullStop})},
      {"don't", RuleCodes(" DON'T ")},
      {"o'clock", RuleCodes(" O'CLOCK ")},
      {"'", Name('\'')},
  };
  // clang-format on
  for (const TranslationCase& c : cases) {
    EXPECT_EQ(TranslationCodes(c.text), c.codes) << "text \"" << c.text << "\"";
  }
}

TEST(ReadWord, ExpandsFourTitlesBeforeAFullStop) {
  const std::vector<int> fullStop = TranslationCodes(".");
  // clang-format off
  const TranslationCase cases[] = {
      {"Dr. Who", Join({RuleCodes(" DOCTOR "), RuleCodes(" WHO ")})},
      {"dr.", RuleCodes(" DOCTOR ")},
      {"Dr..", Join({RuleCodes(" DOCTOR "), fullStop})},
      {"Dr", RuleCodes(" DR ")},
      {"Mr. Smith", Join({RuleCodes(" MISTER "), RuleCodes(" SMITH ")})},
      {"Mrs.", RuleCodes(" MISSUS ")},
      {"PhD.", Join({Name('P'), Name('H'), Name('D')})},
      {"Ph.D", Join({RuleCodes(" PH "), fullStop, Name('D')})},
      {"Drs.", Join({RuleCodes(" DRS "), fullStop})},
  };
  // clang-format on
  for (const TranslationCase& c : cases) {
    EXPECT_EQ(TranslationCodes(c.text), c.codes) << "text \"" << c.text << "\"";
  }
}

TEST(ReadWord, HandsLongWordsOnInChunksOf126) {
  const std::string chunk(126, 'B');
  const std::vector<int> chunkCodes = RuleCodes(" " + chunk + " ");
  EXPECT_EQ(TranslationCodes(chunk), Join({chunkCodes, RuleCodes("  ")}));
  EXPECT_EQ(TranslationCodes(chunk + "C"), Join({chunkCodes, Name('C')}));
  EXPECT_EQ(TranslationCodes(chunk + "A"), Join({chunkCodes, RuleCodes(" A ")}));
}

}  // namespace
}  // namespace tellora::test
