/*
 * Checks what the reader makes of text that is not ordinary words: white space, pause marks,
 * symbols, high bytes, line feeds and the terminating NUL. Most tests pass pairs of text and
 * expected codes to ExpectTranslations, with the expected codes joined from the constants below or
 * made from notation. The others drive an engine or a Translator directly, where the state between
 * calls, the raw bytes or the spelling of single characters matters.
 */
#include <string>
#include <vector>

#include "engine_test_support.h"

namespace tellora::test {
namespace {

const std::vector<int> kPercent = NotationCodes("pERsEHnt ");
// Pauses are given as plain codes, 4 being PA5 and 3 being PA4, so a full stop is PA5 PA5 PA4, a
// comma one PA5 and a hyphen one PA4.
const std::vector<int> kFullStop = {4, 4, 3};
const std::vector<int> kComma = {4};
const std::vector<int> kHyphen = {3};

struct TranslationCase {
  std::string text;
  std::vector<int> codes;
};

void ExpectTranslations(const std::vector<TranslationCase>& cases) {
  for (const TranslationCase& c : cases) {
    EXPECT_EQ(TranslationCodes(c.text), c.codes) << "text \"" << c.text << "\"";
  }
}

TEST(Translate, EmptyTextAndWhiteSpaceGiveNoCodes) {
  ExpectTranslations({
      {"", {}},
      {" ", {}},
      {"\t\r\v\f\n ", {}},
      {"\n", {}},
  });
}

// Marks that touch form one run, so "..." is a single full stop and "-!?" is only a hyphen. A
// blank ends the run, which is why ". . ." gives three full stops.
TEST(Translate, APauseRunGivesThePauseOfItsFirstCharacter) {
  ExpectTranslations({
      {"%...", Join({kPercent, kFullStop})},
      {"%. . .", Join({kPercent, kFullStop, kFullStop, kFullStop})},
      {"%,;:", Join({kPercent, kComma})},
      {"-!?", kHyphen},
      {"!", kFullStop},
      {"%.", Join({kPercent, kFullStop})},
  });
}

// A dollar sign is named when no digit stands directly behind it; in "$ 5" the blank is enough to
// prevent the reading as money.
TEST(Translate, OtherCharactersAreNamed) {
  ExpectTranslations({
      {"%", kPercent},
      {"&", NotationCodes("AEnD1 ")},
      {"#", NotationCodes("nAHmbr ")},
      {"@", NotationCodes("P2AEt ")},
      {"%%", Join({kPercent, kPercent})},
      {"$", NotationCodes("dAAlER sAYn ")},
      {"$ 5", NotationCodes("dAAlER sAYn fAYv ")},
  });
}

// The row is the byte less 0x80: 0xE9 gives 0x69, the letter i, and 0xBB gives 0x3B, the
// semicolon. Such a byte is named even where the lower character would be a pause or a blank.
TEST(Translate, BytesAboveSevenBitsAreNamedLikeTheCharacter128Below) {
  ExpectTranslations({
      {"\xE9", NotationCodes("AY ")},
      {"\xA0", NotationCodes("spEYs ")},
      {"\xAD", NotationCodes("mIHnAHs ")},  // although "-" itself is a pause
      {"\xBB", NotationCodes("sEHmIHK2OWlAXn ")},
      {"\xBF", NotationCodes("K2wEHsCHAXn mARK1 ")},
      // 0xFF is named too, and the text goes on behind it.
      {"%\xFF%", Join({kPercent, NotationCodes("dEHl "), kPercent})},
      {"%%%\xFF", Join({kPercent, kPercent, kPercent, NotationCodes("dEHl ")})},
  });
}

// A line feed also ends a run of pause marks, so "...\n..." gives two full stops where six dots in
// a row would give one.
TEST(Translate, TheWindowNeverLooksAcrossALineFeed) {
  ExpectTranslations({
      // Money needs the digit right behind the dollar sign, in the same line.
      {"$\n5", NotationCodes("dAAlER sAYn fAYv ")},
      {"%\n%", Join({kPercent, kPercent})},
      {"\n\n%\n", kPercent},
      {"%\n\n\n.", Join({kPercent, kFullStop})},
      {"...\n...", Join({kFullStop, kFullStop})},
  });
}

TEST(Translate, ReadsNothingBehindTheNul) {
  // The percent signs behind the first NUL would show up as extra codes if the reader ran past it.
  const char text[] = {'%', '\0', '%', '%', '\0'};
  TSP0256Emulator engine;
  engine.Translate(text);
  EXPECT_EQ(Codes(engine.GetCodes()), kPercent);
}

TEST(Translate, EachTranslationStartsFromAnEmptyCodeString) {
  TSP0256Emulator engine;
  engine.Translate("%");
  engine.Translate("&");
  EXPECT_EQ(Codes(engine.GetCodes()), NotationCodes("AEnD1 "));
}

// Spell says a mark that makes a pause in a text by its name, as a word.
TEST(Spell, NamesTheMarksOfPausesBlanksAndDigitsByTheirNotation) {
  const auto spelled = [](std::string_view text) {
    Translator translator;
    CodeString codes;
    translator.Spell(text, codes);
    // The size is tested first so that codes[0] is not read from an empty string.
    EXPECT_TRUE(codes.Size() > 0 && codes[0].wordStart) << text;
    std::vector<int> list;
    for (const Code& code : codes) list.push_back(code.allophone);
    return list;
  };
  EXPECT_EQ(spelled(","), NotationCodes("kAAmmAX"));
  EXPECT_EQ(spelled(" "), NotationCodes("spEYs"));
  EXPECT_EQ(spelled("5"), NotationCodes("fAYv"));
}

TEST(CharacterNames, EveryRowIsValidNotationAndSaysSomething) {
  for (int ch = 0; ch < 128; ++ch) {
    TSP0256Emulator engine;
    // Setting the top bit reaches each of the 128 rows by name. Plain characters could not: 0
    // would end the text, and blanks and pause marks would not be named.
    const char text[] = {static_cast<char>(ch | 0x80), '\0'};
    const std::string err = StderrOf([&] { engine.Translate(text); });
    EXPECT_EQ(err, "") << "row " << ch;
    EXPECT_FALSE(Codes(engine.GetCodes()).empty()) << "row " << ch;
  }
}

}  // namespace
}  // namespace tellora::test
