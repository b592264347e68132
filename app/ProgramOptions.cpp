#include "ProgramOptions.h"

#include <cctype>
#include <cmath>
#include <string>

namespace tellora {

namespace {

constexpr const char* kSection = "ProgramOptions";
constexpr const char* kEnableHardwareKey = "EnableHardware";
constexpr const char* kVoiceKey = "Voice";
constexpr const char* kVoiceRateKey = "VoiceRate";
constexpr const char* kVoicePitchKey = "VoicePitch";

double ReadWithin(const TIniFile& ini, const char* key, double fallback, double least,
                  double most) {
  const int value = ini.ReadInteger(kSection, key, static_cast<int>(fallback));
  return value >= least && value <= most ? value : fallback;
}

}  // namespace

std::string VoiceTitle(VoiceKind kind) {
  std::string title = VoiceKindName(kind);
  title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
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
  return options;
}

void SaveProgramOptions(TIniFile& ini, const TProgramOptions& options) {
  ini.WriteStrings(kSection,
                   {{kEnableHardwareKey, options.EnableHardware ? "1" : "0"},
                    {kVoiceKey, VoiceTitle(options.Voice)},
                    {kVoiceRateKey, std::to_string(std::lround(options.Smooth.rateWpm))},
                    {kVoicePitchKey, std::to_string(std::lround(options.Smooth.pitchHz))}});
}

}  // namespace tellora
