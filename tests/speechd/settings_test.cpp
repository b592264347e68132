// speech-dispatcher's settings as the module takes them, and as Tellora's voices get them.
#include "settings.h"

#include <gtest/gtest.h>

namespace tellora::speechd {
namespace {

// Feeds key=value lines to ApplySetting and levels to VoiceSettingsFor. The result of ApplySetting
// tells whether a line is acceptable, not whether it had an effect: a key that Tellora has no use
// for still gives true, while a bad value gives false and keeps the old one. VoiceSettingsFor
// turns levels from -100 to 100 into words per minute, hertz and gain.
TEST(ApplySetting, TakesWhatTelloraReadsAndPassesOverTheRest) {
  TSpeechSettings settings;
  for (const char* line :
       {"rate=-100", "pitch=35", "volume=0", "punctuation_mode=most", "spelling_mode=on",
        "synthesis_voice=samples", "language=en", "voice=female1", "cap_let_recogn=spell",
        "pitch_range=0", "some_future_setting=1"}) {
    EXPECT_TRUE(ApplySetting(settings, line)) << line;
  }
  EXPECT_EQ(settings.rate, -100);
  EXPECT_EQ(settings.pitch, 35);
  EXPECT_EQ(settings.volume, 0);
  EXPECT_EQ(settings.punctuation, TPunctuation::Most);
  EXPECT_TRUE(settings.spelling);
  EXPECT_EQ(settings.voice, "samples");
  // The word NULL means no voice by name, so it clears the one set above.
  EXPECT_TRUE(ApplySetting(settings, "synthesis_voice=NULL"));
  EXPECT_EQ(settings.voice, "");

  // A bad value leaves the setting as it was.
  for (const char* line : {"rate=101", "rate=fast", "rate=", "pitch=1.5", "volume=-101",
                           "punctuation_mode=loud", "spelling_mode=yes", "no equals sign"}) {
    EXPECT_FALSE(ApplySetting(settings, line)) << line;
  }
  EXPECT_EQ(settings.rate, -100);
  EXPECT_EQ(settings.punctuation, TPunctuation::Most);
}

TEST(VoiceSettingsFor, ZeroIsTheVoiceItselfAndTheEndsAreItsLimits) {
  const struct {
    int level;
    // Two straight halves meet at level 0: the rate loses 90 over the lower half and gains 180
    // over the upper, so -50 gives 170 - 45 = 125 and 50 gives 170 + 90 = 260.
    double rateWpm, pitchHz, gain;
  } cases[] = {
      {-100, 80, 60, 0.0},  {-50, 125, 85, 0.25}, {0, 170, 110, 0.5},
      {50, 260, 205, 0.75}, {100, 350, 300, 1.0},
  };
  for (const auto& c : cases) {
    TSpeechSettings settings;
    settings.rate = settings.pitch = settings.volume = c.level;
    const TVoiceSettings voice = VoiceSettingsFor(settings);
    EXPECT_DOUBLE_EQ(voice.rateWpm, c.rateWpm) << c.level;
    EXPECT_DOUBLE_EQ(voice.pitchHz, c.pitchHz) << c.level;
    EXPECT_DOUBLE_EQ(voice.gain, c.gain) << c.level;
  }
}

}  // namespace
}  // namespace tellora::speechd
