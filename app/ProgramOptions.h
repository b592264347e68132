#pragma once
// The program's options, as one record: read from and written to section ProgramOptions of the
// options file, here and nowhere else.

#include <string>

#include "ini_file.h"
#include "tellora/voice.hpp"

namespace tellora {

struct TProgramOptions {
  // EnableHardware: the Hardware button and sending to the serial port are on.
  bool EnableHardware = false;
  // Voice: the voice's name in any letter case, written "Samples" or "Smooth"; the sample voice
  // when the key is missing or names no voice.
  VoiceKind Voice = VoiceKind::Samples;
  // VoiceRate in words a minute and VoicePitch in Hz: how the smooth voice speaks.
  SmoothSettings Smooth;

  friend bool operator==(const TProgramOptions&, const TProgramOptions&) = default;
};

// A voice's name as the options file keeps it and the window shows it: "Samples", "Smooth".
std::string VoiceTitle(VoiceKind kind);

// A missing key gives its default. EnableHardware is on for any number but 0; a rate or pitch
// that is no number or out of the smooth voice's range reads as its default.
TProgramOptions LoadProgramOptions(const TIniFile& ini);
// Writes every key. Throws EIniWriteError, and then the file is as it was.
void SaveProgramOptions(TIniFile& ini, const TProgramOptions& options);

}  // namespace tellora
