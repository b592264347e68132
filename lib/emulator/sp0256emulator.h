#pragma once
// TSP0256Emulator: the engine as the window knows it, a thin front over the library's parts (a
// translator, the code string it fills, a voice, a player). Its code strings are the chip
// translator's: NUL-terminated, each allophone code stored as code + 1. It reaches into the
// translator for the rule engine's steps, which the library does not export, so it is built on
// the static core.

#include <memory>
#include <system_error>

#include "tellora/codes.hpp"
#include "tellora/player.hpp"
#include "tellora/render.hpp"
#include "tellora/translator.hpp"
#include "tellora/voice.hpp"
#include "translator/rules.h"
#include "translator/translator_impl.h"

namespace tellora {

// Hidden as the translator's inside that it holds: it is linked into programs, never exported.
class [[gnu::visibility("hidden")]] TSP0256Emulator {
 public:
  static constexpr int kCodeStringSize = CodeString::kCapacity + 1;  // the codes and the NUL

  // voice speaks the codes (null: silence); output is where Speak and TestPhonemes play (null:
  // nowhere). The output is used until the engine is destroyed.
  explicit TSP0256Emulator(std::shared_ptr<const Voice> voice = nullptr,
                           AudioOutput* output = nullptr);
  ~TSP0256Emulator();
  TSP0256Emulator(const TSP0256Emulator&) = delete;
  TSP0256Emulator& operator=(const TSP0256Emulator&) = delete;

  // Replaces the code string with the translation of a NUL-terminated text, its bytes taken as
  // they stand unless told otherwise.
  void Translate(const char* text, TextEncoding encoding = TextEncoding::Latin1);
  // The code string: NUL-terminated, each allophone code stored as code + 1.
  const unsigned char* GetCodes() const { return FCodeBytes; }
  // The same codes with their notes.
  const CodeString& Codes() const { return FCodes; }

  // Appends the code of every notation token to the code string.
  void AddNotation(const char* notation);
  // Translates a framed word (" WORD ") by the letter rules.
  void WordToNotation(const char* word);
  // Applies the first fitting rule of list at text[pos]; returns the position after it.
  int MatchRuleList(const char* text, int pos, const TRule* list);

  // Where the translator's diagnostics go (null: standard error), and whether every rule that
  // fires is reported too.
  void SetDiagnosticSink(DiagnosticSink * sink) { FTranslator.SetSink(sink); }
  void SetRuleTrace(bool on) { FTranslator.SetRuleTrace(on); }
  // How words are pronounced (the letter rules at first): Dictionary takes
  // PronouncingDictionary::Installed(), which throws PronunciationError when it cannot be loaded;
  // the engine is unchanged then.
  void SetPronunciation(Pronunciation how);
  // The user's words, said before the dictionary and the rules (null: none).
  void SetUserWords(std::shared_ptr<const UserWords> words) {
    FTranslator.SetUserWords(std::move(words));
  }
  // Sets translator to pronounce as the engine does, with its dictionary and the user's words.
  void PronounceAlike(Translator & translator) const;

  // The voice of Speak, TestPhonemes and RenderWav from now on (null: silence).
  void SetVoice(std::shared_ptr<const Voice> voice);
  const Voice& CurrentVoice() const { return *FVoice; }

  // Plays the samples of a code string end to end; returns when the last one has been heard.
  // A code string here may be longer than the engine's own. What stops the sound is thrown.
  void Speak(const unsigned char* codes);
  // Plays all 64 allophones in code order.
  void TestPhonemes();
  // The same two in the background: they return once the sound has started, so that a window
  // stays live and can stop it. Playing() tells when it has ended; Wait() waits for that and
  // throws what stopped the sound.
  void StartSpeaking(const unsigned char* codes);
  void StartTestPhonemes();
  // Plays any rendering in the background the same way, cutting short what was playing.
  void StartPlaying(std::unique_ptr<Rendering> rendering);
  bool Playing() const;
  void Wait();
  // Ends the sound of Speak or TestPhonemes at once, from any thread.
  void Stop();

  // Writes the speech of a code string as one WAV file. The file at path is replaced only by a
  // complete file; on failure it is left as it was and the reason is returned.
  [[nodiscard]] std::error_code RenderWav(const char* path, const unsigned char* codes,
                                          const RenderProgress& progress = {});

 private:
  Translator::Impl FTranslator{nullptr};
  CodeString FCodes;
  unsigned char FCodeBytes[kCodeStringSize] = {};
  std::shared_ptr<const Voice> FVoice;
  std::unique_ptr<Player> FPlayer;  // null without an output

  void StoreCodeBytes();
  // The codes of a code string; the engine's own keeps its notes.
  std::vector<Code> CodesOf(const unsigned char* codes) const;
  void PlayCodes(const std::vector<Code>& codes);
};

// The hex list of a code string (code + 1 per byte).
std::string HexList(const unsigned char* codes);

}  // namespace tellora
