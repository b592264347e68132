/*
 * Checks how allophone notation becomes codes, and how the engine stores those codes.
 * Parameterized cases feed notation to a new engine and compare both the codes and the exact text
 * on stderr. Further tests hold the token table against the 64 allophone codes and the allophone
 * inventory, and read the raw code string for its encoding, its end mark and its limit.
 */
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "tellora/allophones.hpp"
#include "translator/notation.h"

namespace tellora::test {
namespace {

struct NotationCase {
  const char* notation;
  std::vector<int> codes;
  const char* diagnostics;
};

class NotationTest : public testing::TestWithParam<NotationCase> {};

// An unknown token adds no code but does not stop the reading: "yU2" still gives 25 for y and
// reports only U2.
TEST_P(NotationTest, AppendsTheCodeOfEveryKnownToken) {
  const NotationCase& c = GetParam();
  TSP0256Emulator engine;
  const std::string err = StderrOf([&] { engine.AddNotation(c.notation); });
  EXPECT_EQ(Codes(engine.GetCodes()), c.codes);
  EXPECT_EQ(err, c.diagnostics);
}

// In these cases a lower-case letter is a token alone, while an upper-case one takes the next
// character with it: "rRRR1" splits into r, RR and R1, giving 51, 14, 39. In "AYdAXlYYY" the last
// Y has nothing left to pair with and is reported alone.
INSTANTIATE_TEST_SUITE_P(
    Examples, NotationTest,
    testing::Values(
        NotationCase{"", {}, ""}, NotationCase{"   ", {}, ""}, NotationCase{" P4P3 ", {3, 2}, ""},
        NotationCase{"AXhEHEHD1", {15, 27, 7, 7, 21}, ""}, NotationCase{"EHEY", {7, 20}, ""},
        NotationCase{"mAHnAXs ", {16, 15, 11, 15, 55}, ""}, NotationCase{"P1b", {0, 63}, ""},
        NotationCase{"rRRR1", {51, 14, 39}, ""}, NotationCase{"DTDH", {18, 54}, ""},
        NotationCase{"yU2", {25}, "Phoneme \"U2\" in string \"yU2\" not in allophone table!\n"},
        NotationCase{"AYdAXlYYY",
                     {6, 33, 15, 45},
                     "Phoneme \"YY\" in string \"AYdAXlYYY\" not in allophone table!\n"
                     "Phoneme \"Y\" in string \"AYdAXlYYY\" not in allophone table!\n"},
        NotationCase{"x", {}, "Phoneme \"x\" in string \"x\" not in allophone table!\n"},
        // An upper-case letter and a blank are one token, which names nothing.
        NotationCase{"A b", {63}, "Phoneme \"A \" in string \"A b\" not in allophone table!\n"}));

TEST(NotationTable, NamesEveryAllophoneAndOnlyAllophones) {
  std::vector<int> tokensPerCode(64, 0);
  for (const TNotationEntry& entry : kNotationTable) {
    // These are assertions rather than expectations because the code indexes tokensPerCode next; a
    // code out of range must end the test first.
    ASSERT_GE(entry.code, 0);
    ASSERT_LT(entry.code, 64);
    ++tokensPerCode[entry.code];
    // A token listed twice with different codes fails here, since the lookup can return only one
    // of them.
    EXPECT_EQ(LookUpToken(entry.token, static_cast<int>(std::string(entry.token).size())),
              entry.code)
        << entry.token;
  }
  for (int code = 0; code < 64; ++code) EXPECT_GE(tokensPerCode[code], 1) << code;
}

TEST(CodeString, StoresCodePlusOneSoThatPauseOneDoesNotEndIt) {
  TSP0256Emulator engine;
  engine.AddNotation("P1P1b");
  // Reads the raw bytes: P1 is code 0 and stored as 1, b is code 63 and stored as 64. That leaves
  // 0 free to mark the end.
  const unsigned char* codes = engine.GetCodes();
  EXPECT_EQ(codes[0], 1);
  EXPECT_EQ(codes[1], 1);
  EXPECT_EQ(codes[2], 64);
  EXPECT_EQ(codes[3], 0);
}

TEST(CodeString, KeepsTheFirst254CodesAndSaysOnceThatTheRestWereDropped) {
  // Each percent sign is named with six codes: far more than the string holds.
  const std::string text(128, '%');
  TSP0256Emulator engine;
  const std::string err = StderrOf([&] { engine.Translate(text.c_str()); });
  // 128 signs of six codes make 768. The string takes 42 whole names (252 codes) and two codes of
  // the next, so the cut may fall inside a word.
  EXPECT_EQ(Codes(engine.GetCodes()).size(), 254u);
  EXPECT_EQ(err, "Code string full: codes after the first 254 are dropped.\n");

  // The next translation starts afresh and reports again when it overflows again.
  EXPECT_EQ(StderrOf([&] { engine.Translate("%"); }), "");
  EXPECT_EQ(Codes(engine.GetCodes()), NotationCodes("pERsEHnt "));
  EXPECT_EQ(StderrOf([&] { engine.Translate(text.c_str()); }), err);
}

// The inventory's token of each allophone is what the notation reads as its code.
TEST(Notation, ReadsEachAllophonesTokenAsItsCode) {
  for (const AllophoneInfo& allophone : tellora::Allophones()) {
    // Comparing with a list of one code also fails a token that the notation would split in two.
    EXPECT_EQ(NotationCodes(allophone.token), std::vector<int>{allophone.code}) << allophone.name;
  }
}

}  // namespace
}  // namespace tellora::test
