/*
 * Turns two sections of the options file into records and back. Loading wraps a section in a
 * TSection, whose readers put a default in place of a missing or unusable value, so a damaged file
 * still gives a complete record. Saving gathers key and value pairs in a list and hands them to
 * WriteStrings in one call. Both directions share the key names, and both windows share the code
 * for voice and place.
 */
#include "ProgramOptions.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "files/ascii.h"

namespace tellora {

namespace {

constexpr const char* kProgramSection = "ProgramOptions";
constexpr const char* kReaderSection = "Reader";
constexpr const char* kEnableHardwareKey = "EnableHardware";
constexpr const char* kVoiceKey = "Voice";
constexpr const char* kVoiceRateKey = "VoiceRate";
constexpr const char* kVoicePitchKey = "VoicePitch";
constexpr const char* kPronunciationKey = "Pronunciation";
constexpr const char* kLastTextKey = "LastText";
constexpr const char* kFileKey = "File";
constexpr const char* kCodesKey = "Codes";
constexpr const char* kCodeNames = "Names";
constexpr const char* kCodesHex = "Hex";

// The keys of a window's place in its section.
struct TPlaceKeys {
  // These pointers double as a switch: a null width makes Place and AddPlace leave the size out
  // altogether, so width and height must be null together or set together.
  const char* left;
  const char* top;
  const char* width;  // null for a window of fixed size
  const char* height;
};
constexpr TPlaceKeys kMainWindowKeys = {"WindowLeft", "WindowTop", nullptr, nullptr};
constexpr TPlaceKeys kReaderKeys = {"Left", "Top", "Width", "Height"};

using TValues = std::vector<std::pair<std::string, std::string>>;

// One section of the file.
class TSection {
 public:
  // Keeps a reference to the file and the bare name pointer, so a TSection must not outlive
  // either; the loaders use it as a local only.
  TSection(const TIniFile& ini, const char* name) : FIni(ini), FName(name) {}

  std::string Text(const char* key) const { return FIni.ReadString(FName, key, ""); }

  // A missing key and a text that is no number give none.
  std::optional<int> Number(const char* key) const {
    // Two defaults tell a number from a key that holds none.
    const int value = FIni.ReadInteger(FName, key, 0);
    // A stored 0 reads as 0 both times and is returned; a missing key reads as 0 and then as 1, so
    // it gives none. A stored 1 never gets this far, because the first read is not 0.
    if (value == 0 && FIni.ReadInteger(FName, key, 1) == 1) return std::nullopt;
    return value;
  }

  // Both ends of the range count as inside. A value beyond them is not moved to the nearest end
  // but replaced by the fallback.
  double Within(const char* key, double fallback, double least, double most) const {
    const std::optional<int> value = Number(key);
    return value && *value >= least && *value <= most ? *value : fallback;
  }

  void ReadVoice(VoiceKind& voice, SmoothSettings& smooth) const {
    voice = VoiceKindByName(Text(kVoiceKey)).value_or(VoiceKind::Samples);
    smooth.rateWpm = Within(kVoiceRateKey, SmoothSettings::kDefaultRateWpm,
                            SmoothSettings::kMinRateWpm, SmoothSettings::kMaxRateWpm);
    smooth.pitchHz = Within(kVoicePitchKey, SmoothSettings::kDefaultPitchHz,
                            SmoothSettings::kMinPitchHz, SmoothSettings::kMaxPitchHz);
  }

  std::optional<TWindowPlace> Place(const TPlaceKeys& keys) const {
    const std::optional<int> left = Number(keys.left), top = Number(keys.top);
    // Negative positions pass, since a screen may lie to the left of or above the main one; only
    // the size must be positive.
    if (!left || !top) return std::nullopt;
    if (keys.width == nullptr) return TWindowPlace{*left, *top};
    const std::optional<int> width = Number(keys.width), height = Number(keys.height);
    if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    return TWindowPlace{*left, *top, *width, *height};
  }

 private:
  const TIniFile& FIni;
  const char* FName;
};

void AddVoice(TValues& values, VoiceKind voice, const SmoothSettings& smooth) {
  values.emplace_back(kVoiceKey, VoiceTitle(voice));
  // Rounded because Number reads whole numbers: a rate of 179.6 is written as 180.
  values.emplace_back(kVoiceRateKey, std::to_string(std::lround(smooth.rateWpm)));
  values.emplace_back(kVoicePitchKey, std::to_string(std::lround(smooth.pitchHz)));
}

void AddPlace(TValues& values, const std::optional<TWindowPlace>& place, const TPlaceKeys& keys) {
  // A window without a known place adds no keys to the list.
  if (!place) return;
  values.emplace_back(keys.left, std::to_string(place->left));
  values.emplace_back(keys.top, std::to_string(place->top));
  if (keys.width == nullptr) return;
  values.emplace_back(keys.width, std::to_string(place->width));
  values.emplace_back(keys.height, std::to_string(place->height));
}

}  // namespace

std::string VoiceTitle(VoiceKind kind) {
  std::string title = VoiceKindName(kind);
  title[0] = AsciiUpper(title[0]);
  return title;
}

TProgramOptions LoadProgramOptions(const TIniFile& ini) {
  const TSection section(ini, kProgramSection);
  TProgramOptions options;
  options.EnableHardware = section.Number(kEnableHardwareKey).value_or(0) != 0;
  section.ReadVoice(options.Voice, options.Smooth);
  // Lowered before the lookup, so that the capitalised names written by SaveProgramOptions are
  // found again.
  options.Pronouncing = PronunciationByName(AsciiLower(section.Text(kPronunciationKey)))
                            .value_or(Pronunciation::Rules);
  options.LastText = section.Text(kLastTextKey);
  options.WindowPlace = section.Place(kMainWindowKeys);
  return options;
}

TReaderOptions LoadReaderOptions(const TIniFile& ini) {
  const TSection section(ini, kReaderSection);
  TReaderOptions options;
  section.ReadVoice(options.Voice, options.Smooth);
  options.File = section.Text(kFileKey);
  // Compared letter for letter, so anything but the exact word that SaveReaderOptions writes, an
  // empty value included, means hex.
  options.CodeNames = section.Text(kCodesKey) == kCodeNames;
  options.Place = section.Place(kReaderKeys);
  return options;
}

void SaveProgramOptions(TIniFile& ini, const TProgramOptions& options) {
  TValues values = {{kEnableHardwareKey, options.EnableHardware ? "1" : "0"}};
  AddVoice(values, options.Voice, options.Smooth);
  values.emplace_back(kPronunciationKey,
                      options.Pronouncing == Pronunciation::Dictionary ? "Dictionary" : "Rules");
  values.emplace_back(kLastTextKey, options.LastText);
  AddPlace(values, options.WindowPlace, kMainWindowKeys);
  ini.WriteStrings(kProgramSection, values);
}

void SaveReaderOptions(TIniFile& ini, const TReaderOptions& options) {
  TValues values;
  AddVoice(values, options.Voice, options.Smooth);
  values.emplace_back(kFileKey, options.File);
  values.emplace_back(kCodesKey, options.CodeNames ? kCodeNames : kCodesHex);
  AddPlace(values, options.Place, kReaderKeys);
  ini.WriteStrings(kReaderSection, values);
}

}  // namespace tellora
