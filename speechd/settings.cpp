/*
 * Reads SET lines into a caller's TSpeechSettings and turns the result into numbers for the
 * voices. ApplySetting checks each value it reads as a number or mode before storing it, and
 * VoiceSettingsFor later puts rate, pitch and volume on their scales. Nothing is kept here between
 * calls.
 */
#include "settings.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace tellora::speechd {

namespace {

// Where speech-dispatcher's -100, 0 and 100 fall on one of Tellora's scales; in between, the value
// moves in a straight line. Rate and pitch span the range of the smooth voice's settings.
struct TScale {
  double lowest, normal, highest;
};
constexpr TScale kRateWpm{80.0, 170.0, 350.0};
constexpr TScale kPitchHz{60.0, 110.0, 300.0};
// speech-dispatcher's 100 is the voice's full volume and -100 silence.
constexpr TScale kGain{0.0, 0.5, 1.0};

// Each side of 0 has its own slope, because normal need not lie midway: rate 50 gives 170 + 0.5 *
// 180 = 260, rate -50 gives 170 - 0.5 * 90 = 125.
double OnScale(int value, const TScale& scale) {
  const double t = std::clamp(value, -100, 100) / 100.0;
  return t < 0 ? scale.normal + t * (scale.normal - scale.lowest)
               : scale.normal + t * (scale.highest - scale.normal);
}

// clang-format off
constexpr std::array<std::pair<std::string_view, TPunctuation>, 4> kPunctuationModes = {{
    {"none", TPunctuation::None}, {"some", TPunctuation::Some}, {"most", TPunctuation::Most}, {"all", TPunctuation::All},
}};
// clang-format on

bool ReadLevel(std::string_view value, int& level) {
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // Comparing end refuses trailing characters, as in "50x"; an empty value or a leading "+" fails
  // in from_chars. level is written only after these checks, so a refused value leaves the earlier
  // setting in force.
  if (error != std::errc() || end != value.data() + value.size() || number < -100 || number > 100)
    return false;
  level = number;
  return true;
}

}  // namespace

bool ApplySetting(TSpeechSettings& settings, std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view name = line.substr(0, equals);
  const std::string_view value = line.substr(equals + 1);
  if (name == "rate") return ReadLevel(value, settings.rate);
  if (name == "pitch") return ReadLevel(value, settings.pitch);
  if (name == "volume") return ReadLevel(value, settings.volume);
  if (name == "punctuation_mode") {
    for (const auto& [mode, punctuation] : kPunctuationModes) {
      if (value == mode) {
        settings.punctuation = punctuation;
        return true;
      }
    }
    return false;
  }
  if (name == "spelling_mode") {
    if (value != "on" && value != "off") return false;
    settings.spelling = value == "on";
    return true;
  }
  if (name == "synthesis_voice") {
    // The name is not checked here; TVoices::Start falls back to the smooth voice for an empty or
    // unknown one.
    settings.voice = value == "NULL" ? std::string() : std::string(value);
    return true;
  }
  return true;
}

TVoiceSettings VoiceSettingsFor(const TSpeechSettings& settings) {
  return {OnScale(settings.rate, kRateWpm), OnScale(settings.pitch, kPitchHz),
          OnScale(settings.volume, kGain)};
}

}  // namespace tellora::speechd
