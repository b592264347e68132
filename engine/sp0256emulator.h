#pragma once
// The engine: English text to SP0256-AL2 allophone codes, and the codes to sound.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <system_error>

#include "translator/rules.h"

namespace tellora {

class TAudioLibrary;

class TSP0256Emulator {
 public:
  static constexpr int kCodeStringSize = 255;  // at most 254 codes and the NUL

  static constexpr std::uint32_t kOutputRateHz = 44100;

  // Sets up the output of audio and loads the 64 samples from phonemeFolder ("<NAME>.wav", any
  // case). audio may be null, or have no output: the bank then stays empty and nothing sounds.
  // The engine uses audio until it is destroyed and then frees it.
  explicit TSP0256Emulator(TAudioLibrary* audio = nullptr, std::string phonemeFolder = "phonemes");
  ~TSP0256Emulator();
  TSP0256Emulator(const TSP0256Emulator&) = delete;
  TSP0256Emulator& operator=(const TSP0256Emulator&) = delete;

  // Replaces the code string with the translation of a NUL-terminated text.
  void Translate(const char* text);

  // The code string: NUL-terminated, each allophone code stored as code + 1.
  const unsigned char* GetCodes() const { return FCodes; }

  // Appends the code of every notation token to the code string.
  void AddNotation(const char* notation);

  // Translates a framed word (" WORD ") by the letter rules.
  void WordToNotation(const char* word);

  // Applies the first fitting rule of list at text[pos]; returns the position after it.
  int MatchRuleList(const char* text, int pos, const TRule* list);

  // When set, every rule that fires is written there as left[match]right -> output.
  void SetRuleTrace(std::FILE* trace) { FRuleTrace = trace; }

  // Plays the samples of a code string end to end; returns when the last one has been heard.
  // A code string here may be longer than the engine's own.
  void Speak(const unsigned char* codes);
  // Plays all 64 samples in code order.
  void TestPhonemes();

  // Called after each code that RenderWav has written.
  using TRenderProgress = std::function<void(std::size_t codesDone, std::size_t codesTotal)>;
  // Writes the samples of a code string as one WAV file. The file at path is replaced only by a
  // complete file; on failure it is left as it was and the reason is returned.
  [[nodiscard]] std::error_code RenderWav(const char* path, const unsigned char* codes,
                                          const TRenderProgress& progress = {});

 private:
  // Translator state.
  std::FILE* FOutStream = nullptr;  // echo of line feeds; never assigned
  std::int32_t FWindow[4] = {};     // W0 is the current character, W1 to W3 look ahead
  unsigned char FCodes[kCodeStringSize] = {};
  const char* FReadPos = nullptr;
  // Audio state.
  std::uint32_t FSamples[64] = {};  // sample handles by allophone code; 0 for none

  TAudioLibrary* FAudio;
  std::string FPhonemeFolder;
  int FCodeCount = 0;          // codes in FCodes, so appending is O(1)
  bool FOverflowReported = false;
  std::FILE* FRuleTrace = nullptr;

  // Reader and dispatch.
  void NextChar();
  static bool IsPauseChar(std::int32_t ch);
  void ReadPause();
  void ReadOther();
  void SpellChar(std::int32_t ch);
  // Numbers, money and ordinals.
  void ReadNumber();
  void ReadMoney();
  void NumberWords(std::int32_t n);
  void OrdinalWords(std::int32_t n);
  // Words.
  void ReadWord();
  void ExpandTitle(const char* word);
  void SpellWord(const char* word);

  void AppendCode(int code);
};

// The rule engine's context tests; they use no engine state.
bool LeftContextMatches(const char* context, const char* text, int place);
bool RightContextMatches(const char* context, const char* text, int place);
bool IsVowelLetter(int ch);
bool IsConsonantLetter(int ch);

}  // namespace tellora
