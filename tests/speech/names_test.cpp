// Names as people type them: voices in any letter case, and the nearest name to a slip.
#include <gtest/gtest.h>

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
