// Numbers, money and ordinals: text in, the spoken words out, compared as allophone codes.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "sp0256emulator.h"
#include "translator/char_names.h"
#include "translator/number_words.h"

namespace tellora {
namespace {

// The words as they must sound, written out here rather than taken from the word tables,
// so that a slip in a table shows. Look-alikes carry a tag: minus/ord, and/money.
// clang-format off
const std::map<std::string, std::string> kSpoken = {
    {"zero", "zIHrOW "},        {"one", "wAHn "},          {"two", "tUW "},
    {"three", "THrIY "},        {"four", "fOWr "},         {"five", "fAYv "},
    {"six", "sIHks "},          {"seven", "sEHvAXn "},     {"eight", "EYt "},
    {"nine", "nAYn "},          {"ten", "tEHn "},          {"eleven", "IYlEHvAXn "},
    {"twelve", "twEHlv "},      {"thirteen", "THERtIYn "}, {"fourteen", "fOWrtIYn "},
    {"fifteen", "fIHftIYn "},   {"nineteen", "nAYntIYn "},
    {"twenty", "twEHntIY "},    {"thirty", "THERtIY "},    {"forty", "fAOrtIY "},
    {"fifty", "fIHftIY "},      {"sixty", "sIHkstIY "},    {"eighty", "EYtIY "},
    {"ninety", "nAYntIY "},
    {"zeroth", "zIHrOWEHTH "},  {"first", "fERst "},       {"second", "sEHkAHnd "},
    {"third", "THERd "},        {"fourth", "fOWrTH "},     {"sixth", "sIHksTH "},
    {"ninth", "nAYnTH "},
    {"eleventh", "IYlEHvEHnTH "}, {"twelfth", "twEHlvTH "}, {"thirteenth", "THERtIYnTH "},
    {"fourteenth", "fAOrtIYnTH "},
    {"twentieth", "twEHntIYEHTH "}, {"fortieth", "fOWrtIYEHTH "},
    {"minus", "mAYnAHs "},      {"minus/ord", "mAHnAXs "}, {"infinity", "IHnfIHnIHtIY "},
    {"billion", "bIHlIYAXn "},  {"billionth", "bIHlIYAXnTH "},
    {"million", "mIHlIYAXn "},  {"millionth", "mIHlIYAXnTH "},
    {"thousand", "THAWzAEnd "}, {"thousandth", "THAWzAEndTH "},
    {"hundred", "hAHndrEHd "},  {"hundredth", "hAHndrEHdTH "},
    {"and", "AEnd "},           {"point", "pOYnt "},
    {"dollar", "dAAlER "},      {"dollars", "dAAlAArz "},  {"and/money", "AAnd "},
    {"cent", "sEHnt "},         {"cents", "sEHnts "},
    {"PA4", " P4 "},            {"PA5", " P5 "},           {"PA5PA5PA4", " P5P5P4 "},
};
// clang-format on

// A one-character item stands for that character's spoken name.
std::string NotationOf(const std::string& words) {
  std::istringstream items(words);
  std::string notation;
  for (std::string item; items >> item;) {
    if (item.size() == 1) {
      notation += kCharNames[static_cast<unsigned char>(item[0])];
    } else if (auto found = kSpoken.find(item); found != kSpoken.end()) {
      notation += found->second;
    } else {
      ADD_FAILURE() << "no notation for \"" << item << "\"";
    }
  }
  return notation;
}

std::vector<int> SpokenCodes(const std::string& words) {
  return test::NotationCodes(NotationOf(words));
}

struct TSpokenCase {
  const char* text;
  const char* words;
};

// clang-format off
const TSpokenCase kSpokenCases[] = {
    // Cardinals at every threshold
    {"0", "zero"},
    {"7", "seven"},
    {"14", "fourteen"},
    {"40", "forty"},
    {"99", "ninety nine"},
    {"100", "one hundred"},
    {"105", "one hundred five"},
    {"1000", "one thousand"},
    {"1005", "one thousand and five"},
    {"1099", "one thousand and ninety nine"},
    {"1100", "eleven hundred"},
    {"1999", "nineteen hundred ninety nine"},
    {"2000", "two thousand"},
    {"2005", "two thousand and five"},
    {"2300", "two thousand three hundred"},
    {"1000000", "one million"},
    {"1000005", "one million and five"},
    {"1000100", "one million one hundred"},
    {"1001100", "one million eleven hundred"},
    {"1000000000", "one billion"},
    {"1000000099", "one billion and ninety nine"},
    {"1000001000", "one billion one thousand"},
    {"2147483647",
     "two billion one hundred forty seven million four hundred eighty three thousand "
     "six hundred forty seven"},
    // Digit strings wrap modulo 2^32
    {"2147483648", "minus infinity"},
    {"3000000000",
     "minus one billion two hundred ninety four million nine hundred sixty seven thousand "
     "two hundred ninety six"},
    {"4294967296", "zero"},
    {"4294967297", "one"},
    {"99999999999999999999",
     "one billion six hundred sixty one million nine hundred ninety two thousand "
     "nine hundred fifty nine"},
    // Ordinals: the suffix must fit the last digit, and no letter or digit may follow it
    {"1ST", "first"},
    {"2nd", "second"},
    {"3Rd", "third"},
    {"4TH", "fourth"},
    {"0TH", "zeroth"},
    {"11TH", "eleven T H"},
    {"11ST", "eleventh"},
    {"12ND", "twelfth"},
    {"13RD", "thirteenth"},
    {"14TH", "fourteenth"},
    {"40TH", "fortieth"},
    {"1STS", "one S T S"},
    {"1ST2", "one S T two"},
    {"1ST.", "first PA5PA5PA4"},
    {"20TH", "twentieth"},
    {"21ST", "twenty first"},
    {"99TH", "ninety ninth"},
    {"100TH", "one hundredth"},
    {"101ST", "one hundred first"},
    {"1000TH", "one thousandth"},
    {"1100TH", "eleven hundredth"},
    {"1000001ST", "one million and first"},
    {"1000000TH", "one millionth"},
    {"2000000000TH", "two billionth"},
    {"3000000000TH",
     "minus/ord one billion two hundred ninety four million nine hundred sixty seven thousand "
     "two hundred ninety sixth"},
    {"2147483648TH", "minus/ord infinity"},
    // Decimals name their digits; a point without a digit after it is a full stop
    {"1.5", "one point five"},
    {"3.14", "three point one four"},
    {"1.", "one PA5PA5PA4"},
    {"1.5.3", "one point five PA5PA5PA4 three"},
    {"1.5TH", "one point five T H"},
    // Letters after a number are named in their own case
    {"5AM", "five A M"},
    {"5q", "five q"},
    {"5Q", "five Q"},
    // Commas and minus signs are punctuation, not part of the number
    {"1,000", "one PA5 zero"},
    {"-5", "PA4 five"},
    // Money
    {"$1", "one dollar"},
    {"$2", "two dollars"},
    {"$0", "zero dollars"},
    {"$1.00", "one dollar"},
    {"$1.05", "one dollar and/money five cents"},
    {"$2.01", "two dollars and/money one cent"},
    {"$0.99", "zero dollars and/money ninety nine cents"},
    {"$3.5", "three point five dollars"},
    {"$1.5", "one point five dollars"},
    {"$1.234", "one point two three four dollars"},
    {"$1,000", "one thousand dollars"},
    {"$1,000.50", "one thousand dollars and/money fifty cents"},
    {"$4294967297", "one dollar"},
    {"$5.", "five dollars PA5PA5PA4"},
    {"$5, x", "five dollars x"},
    {"$ 5", "$ five"},
};
// clang-format on

TEST(Numbers, SpeakEveryCaseAsItsWords) {
  TSP0256Emulator engine;
  for (const TSpokenCase& spoken : kSpokenCases) {
    SCOPED_TRACE(spoken.text);
    EXPECT_EQ(test::StderrOf([&] { engine.Translate(spoken.text); }), "");
    EXPECT_EQ(test::Codes(engine.GetCodes()), SpokenCodes(spoken.words)) << spoken.words;
  }
}

// Letters after an amount go back to the dispatch, which reads them as a word.
TEST(Numbers, MoneyLeavesFollowingLettersToTheWordReader) {
  std::vector<int> expected = SpokenCodes("five dollars");
  const std::vector<int> word = test::TranslationCodes("AM");
  expected.insert(expected.end(), word.begin(), word.end());
  EXPECT_EQ(test::TranslationCodes("$5AM"), expected);
}

// Every piece of notation in the word tables must name real allophones.
TEST(Numbers, WordTablesHoldOnlyKnownTokens) {
  auto expectClean = [](const char* notation) {
    EXPECT_EQ(test::StderrOf([&] { test::NotationCodes(notation); }), "") << notation;
  };
  for (const char* word : kCardinalWords) expectClean(word);
  for (const char* word : kTensWords) expectClean(word);
  for (const char* word : kOrdinalWords) expectClean(word);
  for (const char* word : kOrdinalTensWords) expectClean(word);
  for (const TNumberScale& scale : kNumberScales) {
    expectClean(scale.word);
    expectClean(scale.ordinalWord);
  }
}

// A digit is named (after a decimal point) with the same words it is counted with.
TEST(Numbers, DigitNamesAreTheCardinalWords) {
  for (int digit = 0; digit < 10; ++digit) {
    EXPECT_STREQ(kCharNames['0' + digit], kCardinalWords[digit]) << digit;
  }
}

}  // namespace
}  // namespace tellora
