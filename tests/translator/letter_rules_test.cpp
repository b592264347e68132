// The letter lists as data: their shape, their contexts and the notation of their outputs.
#include <cstring>
#include <set>
#include <string>

#include "engine_test_support.h"
#include "translator/notation.h"
#include "translator/rules.h"

namespace tellora::test {
namespace {

// Walks the 26 lists of kLetterRules and checks them as data, without translating text. A null
// match ends a list, and RuleCount and the loops rely on it. Entry i here belongs to the letter
// 'A' + i, so adding or removing a rule means changing its entry and the total below.
constexpr int kRulesPerLetter[26] = {66, 28, 40, 18, 73, 9,  30, 25, 73, 5,  12, 14, 13,
                                     15, 78, 11, 5,  10, 30, 40, 47, 4,  25, 1,  7,  2};

// Leaves out the end entry, so the count is also that entry's index.
int RuleCount(const TRule* list) {
  int count = 0;
  while (list[count].match != nullptr) ++count;
  return count;
}

std::string Key(const TRule& rule) {
  return std::string(rule.left) + "[" + rule.match + "]" + rule.right;
}

TEST(LetterRules, EachListHasItsRulesAndEndsWithItsLetterAlone) {
  int total = 0;
  for (int i = 0; i < 26; ++i) {
    const TRule* list = kLetterRules[i];
    const int count = RuleCount(list);
    const char letter[2] = {static_cast<char>('A' + i), '\0'};
    EXPECT_EQ(count, kRulesPerLetter[i]) << "list " << letter;
    total += count;
    // Ends the test before list[count - 1] could reach in front of the list.
    ASSERT_GT(count, 0);
    // With both contexts empty this rule fits its letter anywhere, which makes it the catch-all
    // for what the other rules leave.
    const TRule& last = list[count - 1];
    EXPECT_STREQ(last.left, "") << "list " << letter;
    EXPECT_STREQ(last.match, letter);
    EXPECT_STREQ(last.right, "") << "list " << letter;
    const TRule& end = list[count];
    EXPECT_STREQ(end.left, "");
    EXPECT_STREQ(end.right, "");
    EXPECT_STREQ(end.output, "");
  }
  EXPECT_EQ(total, 681);
}

TEST(LetterRules, MatchesBeginWithTheirLetterAndContextsUseKnownSymbols) {
  const std::string leftSymbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZ' #:^.+";
  // The % sign may stand only in a right context.
  const std::string rightSymbols = leftSymbols + "%";
  for (int i = 0; i < 26; ++i) {
    for (const TRule* rule = kLetterRules[i]; rule->match != nullptr; ++rule) {
      EXPECT_EQ(rule->match[0], 'A' + i) << Key(*rule);
      EXPECT_EQ(std::string(rule->left).find_first_not_of(leftSymbols), std::string::npos)
          << Key(*rule);
      EXPECT_EQ(std::string(rule->right).find_first_not_of(rightSymbols), std::string::npos)
          << Key(*rule);
    }
  }
}

// Splits notation into tokens as AddNotation does and says whether all of them are known.
bool AllTokensKnown(const char* notation) {
  for (const char* p = notation; *p != '\0';) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    // A capital takes the next character with it, whatever that is; other characters, and a
    // capital at the very end, stand alone. AYdAXlYYY gives AY, d, AX, l, YY and a single Y.
    const int length = (*p >= 'A' && *p <= 'Z' && p[1] != '\0') ? 2 : 1;
    if (LookUpToken(p, length) < 0) return false;
    p += length;
  }
  return true;
}

TEST(LetterRules, OnlyThreeOutputsHoldTokensWithoutAnAllophone) {
  std::set<std::string> unknown;
  for (const TRule* list : kLetterRules) {
    for (const TRule* rule = list; rule->match != nullptr; ++rule) {
      if (!AllTokensKnown(rule->output)) unknown.insert(Key(*rule) + " " + rule->output);
    }
  }
  // The text is Key, a space and the output. yU2 splits into y and U2.
  const std::set<std::string> expected = {" [IDL] AYdAXlYYY", ".[I].# AAAYXX", " [U]  yU2"};
  EXPECT_EQ(unknown, expected);
}

TEST(LetterRules, TheCatchAllsGiveEachLettersPlainSound) {
  // clang-format off
  const char* const sounds[26] = {"AE", "b", "k", "d",  "EH", "f", "G3", "",   "IH",
                                  "j",  "k", "l", "m",  "n",  "AO", "p", "k",  "r",
                                  "s",  "t", "yUW", "v", "w", "ks", "IH", "z"};
  // clang-format on
  for (int i = 0; i < 26; ++i) {
    const TRule* list = kLetterRules[i];
    EXPECT_STREQ(list[RuleCount(list) - 1].output, sounds[i]) << "list " << char('A' + i);
  }
}

}  // namespace
}  // namespace tellora::test
