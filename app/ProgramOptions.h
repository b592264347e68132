#pragma once
// The program's options, as one record: read from and written to section ProgramOptions of the
// options file, here and nowhere else.

#include <optional>
#include <string>

#include "ini_file.h"
#include "tellora/voice.hpp"

namespace tellora {

// Where a window stands on the desktop, in pixels, its frame included.
struct TWindowPlace {
  int left = 0;
  int top = 0;

  friend bool operator==(const TWindowPlace&, const TWindowPlace&) = default;
};

struct TProgramOptions {
  // EnableHardware: the Hardware button and sending to the serial port are on.
  bool EnableHardware = false;
  // Voice: the voice's name in any letter case, written "Samples" or "Smooth"; the sample voice
  // when the key is missing or names no voice.
  VoiceKind Voice = VoiceKind::Samples;
  // VoiceRate in words a minute and VoicePitch in Hz: how the smooth voice speaks.
  SmoothSettings Smooth;
  // LastText: what the input box held when the program ended, back at the next start.
  std::string LastText;
  // WindowLeft and WindowTop: where the main window was; none when either key is missing.
  std::optional<TWindowPlace> WindowPlace;

  friend bool operator==(const TProgramOptions&, const TProgramOptions&) = default;
};

// A voice's name as the options file keeps it and the window shows it: "Samples", "Smooth".
std::string VoiceTitle(VoiceKind kind);

// A missing key gives its default. EnableHardware is on for any number but 0; a rate or pitch
// that is no number or out of the smooth voice's range reads as its default; a place whose keys
// are no numbers reads as none.
TProgramOptions LoadProgramOptions(const TIniFile& ini);
// Writes every key. Throws EIniWriteError, and then the file is as it was.
void SaveProgramOptions(TIniFile& ini, const TProgramOptions& options);

}  // namespace tellora
