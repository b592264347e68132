// Names as people type them: voices in any letter case, and the nearest name to a slip.
#include <gtest/gtest.h>

#include "files/ascii.h"
#include "speech/names.h"
#include "tellora/voice.hpp"

namespace tellora {
namespace {

TEST(VoiceNames, AreReadInAnyLetterCaseAndNothingElseIsAVoice) {
  for (const VoiceKind kind : kVoiceKinds) {
    EXPECT_EQ(VoiceKindByName(VoiceKindName(kind)), kind);
  }
  EXPECT_STREQ(VoiceKindName(VoiceKind::Samples), "samples");
  EXPECT_STREQ(VoiceKindName(VoiceKind::Smooth), "smooth");
  EXPECT_EQ(VoiceKindByName("Smooth"), VoiceKind::Smooth);  // as the window writes it
  EXPECT_EQ(VoiceKindByName("SAMPLES"), VoiceKind::Samples);
  for (const char* other : {"", "smoot", "smooth ", "sample", "robot"}) {
    EXPECT_EQ(VoiceKindByName(other), std::nullopt) << other;
  }
}

// Only the ASCII letters change case, whatever the locale: a Latin-1 or UTF-8 byte stays as it is.
TEST(AsciiCase, FoldsOnlyTheAsciiLetters) {
  EXPECT_TRUE(EqualIgnoringCase("Mark", "MARK"));
  EXPECT_FALSE(EqualIgnoringCase("mark", "marks"));
  EXPECT_FALSE(EqualIgnoringCase("caf\xE9", "CAF\xC9"));  // é and É in Latin-1
  EXPECT_EQ(AsciiLower("Hello, World 1.5 \xC9"), "hello, world 1.5 \xC9");
  EXPECT_EQ(AsciiUpper('z'), 'Z');
  EXPECT_EQ(AsciiUpper('{'), '{');
}

TEST(NearestName, NamesTheSlipsOfTypingAndNothingFarOff) {
  const std::vector<std::string> commands{"hex", "say", "wav", "send", "board", "voices"};
  const struct {
    const char* word;
    const char* nearest;
  } cases[] = {
      {"sya", "say"},       // two letters swapped
      {"Say", "say"},       // in another case
      {"voice", "voices"},  // a letter left out
      {"bored", "board"},  {"hexx", "hex"}, {"x", ""},
      {"frobnicate", ""},  {"", ""},        {"play", ""},  // two changes in four letters
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NearestName(c.word, commands), c.nearest) << c.word;
  }
  EXPECT_EQ(EditDistance("abcd", "bacd"), 1u);
  EXPECT_EQ(EditDistance("kitten", "SITTING"), 3u);
}

}  // namespace
}  // namespace tellora
