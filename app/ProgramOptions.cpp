#include "ProgramOptions.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "files/ascii.h"

namespace tellora {

namespace {

constexpr const char* kSection = "ProgramOptions";
constexpr const char* kEnableHardwareKey = "EnableHardware";
constexpr const char* kVoiceKey = "Voice";
constexpr const char* kVoiceRateKey = "VoiceRate";
constexpr const char* kVoicePitchKey = "VoicePitch";
constexpr const char* kLastTextKey = "LastText";
constexpr const char* kWindowLeftKey = "WindowLeft";
constexpr const char* kWindowTopKey = "WindowTop";

double ReadWithin(const TIniFile& ini, const char* key, double fallback, double least,
                  double most) {
  const int value = ini.ReadInteger(kSection, key, static_cast<int>(fallback));
  return value >= least && value <= most ? value : fallback;
}

std::optional<int> ReadNumber(const TIniFile& ini, const char* key) {
  // Two defaults tell a number from a missing key or one that is no number.
  const int value = ini.ReadInteger(kSection, key, 0);
  if (value == 0 && ini.ReadInteger(kSection, key, 1) == 1) return std::nullopt;
  return value;
}

std::optional<TWindowPlace> ReadPlace(const TIniFile& ini) {
  const std::optional<int> left = ReadNumber(ini, kWindowLeftKey);
  const std::optional<int> top = ReadNumber(ini, kWindowTopKey);
  if (!left || !top) return std::nullopt;
  return TWindowPlace{*left, *top};
}

}  // namespace

std::string VoiceTitle(VoiceKind kind) {
  std::string title = VoiceKindName(kind);
  title[0] = AsciiUpper(title[0]);
  return title;
}

TProgramOptions LoadProgramOptions(const TIniFile& ini) {
  TProgramOptions options;
  options.EnableHardware = ini.ReadInteger(kSection, kEnableHardwareKey, 0) != 0;
  options.Voice =
      VoiceKindByName(ini.ReadString(kSection, kVoiceKey, "")).value_or(VoiceKind::Samples);
  options.Smooth.rateWpm = ReadWithin(ini, kVoiceRateKey, SmoothSettings::kDefaultRateWpm,
                                      SmoothSettings::kMinRateWpm, SmoothSettings::kMaxRateWpm);
  options.Smooth.pitchHz = ReadWithin(ini, kVoicePitchKey, SmoothSettings::kDefaultPitchHz,
                                      SmoothSettings::kMinPitchHz, SmoothSettings::kMaxPitchHz);
  options.LastText = ini.ReadString(kSection, kLastTextKey, "");
  options.WindowPlace = ReadPlace(ini);
  return options;
}

void SaveProgramOptions(TIniFile& ini, const TProgramOptions& options) {
  std::vector<std::pair<std::string, std::string>> values = {
      {kEnableHardwareKey, options.EnableHardware ? "1" : "0"},
      {kVoiceKey, VoiceTitle(options.Voice)},
      {kVoiceRateKey, std::to_string(std::lround(options.Smooth.rateWpm))},
      {kVoicePitchKey, std::to_string(std::lround(options.Smooth.pitchHz))},
      {kLastTextKey, options.LastText}};
  if (options.WindowPlace) {
    values.emplace_back(kWindowLeftKey, std::to_string(options.WindowPlace->left));
    values.emplace_back(kWindowTopKey, std::to_string(options.WindowPlace->top));
  }
  ini.WriteStrings(kSection, values);
}

}  // namespace tellora
