#pragma once
// The speech settings that speech-dispatcher sends before each message (SET), and how they
// become Tellora's.

#include <string>
#include <string_view>

namespace tellora::speechd {

// How much punctuation is read aloud. With its symbol files speech-dispatcher does this itself
// for English and asks for None; Tellora does it when speech-dispatcher leaves it to the module.
enum class TPunctuation { None, Some, Most, All };

struct TSpeechSettings {
  // speech-dispatcher's scale: -100 to 100; 0 is the voice's own rate and pitch, 100 its full
  // volume.
  int rate = 0;
  int pitch = 0;
  int volume = 100;
  TPunctuation punctuation = TPunctuation::None;
  bool spelling = false;
  std::string voice;  // one of the module's voices; empty for the first
};

// Takes one "name=value" line of SET. False when a setting Tellora reads has a value it cannot
// take; settings it does not use (language, voice type, capital letters) are passed over.
bool ApplySetting(TSpeechSettings& settings, std::string_view line);

// The settings in the terms of Tellora's voices.
struct TVoiceSettings {
  double rateWpm;
  double pitchHz;
  double gain;  // 0 to 1, applied to the sound
};

TVoiceSettings VoiceSettingsFor(const TSpeechSettings& settings);

}  // namespace tellora::speechd
