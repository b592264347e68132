#pragma once
// The program's options, as records: each read from and written to its section of the options
// file, here and nowhere else. ProgramOptions holds the main window's, Reader the Reader
// window's.

#include <optional>
#include <string>

#include "ini_file.h"
#include "tellora/pronunciation.hpp"
#include "tellora/voice.hpp"

namespace tellora {

// Where a window stands on the desktop, in pixels, its frame included, and its size without the
// frame (0 for a window of fixed size).
struct TWindowPlace {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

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
  // Pronunciation: "Rules" or "Dictionary" in any letter case; the letter rules, as the chip
  // pronounces, when the key is missing or names neither.
  Pronunciation Pronouncing = Pronunciation::Rules;
  // LastText: what the input box held when the program ended, back at the next start.
  std::string LastText;
  // WindowLeft and WindowTop: where the main window was; none when either key is missing.
  std::optional<TWindowPlace> WindowPlace;

  friend bool operator==(const TProgramOptions&, const TProgramOptions&) = default;
};

struct TReaderOptions {
  // Voice, VoiceRate and VoicePitch, as in ProgramOptions: the Reader's own voice.
  VoiceKind Voice = VoiceKind::Samples;
  SmoothSettings Smooth;
  // File: the text file read last, opened again with the window.
  std::string File;
  // Codes: how the codes are shown, "Hex" (also when missing) or "Names".
  bool CodeNames = false;
  // Left, Top, Width and Height: where the window was; none when a key is missing.
  std::optional<TWindowPlace> Place;

  friend bool operator==(const TReaderOptions&, const TReaderOptions&) = default;
};

// A voice's name as the options file keeps it and the window shows it: "Samples", "Smooth".
std::string VoiceTitle(VoiceKind kind);

// A missing key gives its default. EnableHardware is on for any number but 0; a rate or pitch
// that is no number or out of the smooth voice's range reads as its default; a place whose keys
// are no numbers, or whose size is not positive, reads as none.
TProgramOptions LoadProgramOptions(const TIniFile& ini);
TReaderOptions LoadReaderOptions(const TIniFile& ini);
// Write every key of their section. Throw EIniWriteError, and then the file is as it was.
void SaveProgramOptions(TIniFile& ini, const TProgramOptions& options);
void SaveReaderOptions(TIniFile& ini, const TReaderOptions& options);

}  // namespace tellora
