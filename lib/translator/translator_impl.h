#pragma once
// The translator's working parts: a reader with a window of four characters over the text, the
// token readers it dispatches to, the rule engine and the notation parser. One translation runs
// at a time; the codes go to the CodeString of the call.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "tellora/translator.hpp"
#include "translator/rules.h"
#include "translator/text_encoding.h"
#include "translator/word_cache.h"

namespace tellora {

class [[gnu::visibility("hidden")]] Translator::Impl {
 public:
  explicit Impl(DiagnosticSink * sink) { SetSink(sink); }

  void SetSink(DiagnosticSink * sink) { FSink = sink != nullptr ? sink : &StandardErrorSink(); }
  DiagnosticSink& Sink() const { return *FSink; }
  void SetRuleTrace(bool on) { FRuleTrace = on; }
  // On unless turned off, so that a test can compare.
  void SetWordCache(bool on) { FWordCacheOn = on; }
  void SetDictionary(std::shared_ptr<const PronouncingDictionary> dictionary) {
    FDictionary = std::move(dictionary);
    FDictionaryCache.Clear();
  }
  const std::shared_ptr<const PronouncingDictionary>& SharedDictionary() const {
    return FDictionary;
  }
  void SetUserWords(std::shared_ptr<const UserWords> words) { FUserWords = std::move(words); }
  const std::shared_ptr<const UserWords>& SharedUserWords() const { return FUserWords; }

  void Translate(std::string_view text, CodeString & codes, TextEncoding encoding);
  void Spell(std::string_view text, CodeString & codes, TextEncoding encoding);
  void AddNotation(const char* notation, CodeString& codes);
  void WordToNotation(const char* word, CodeString& codes);
  int MatchRuleList(const char* text, int pos, const TRule* list, CodeString& codes);

 private:
  DiagnosticSink* FSink = nullptr;
  bool FRuleTrace = false;
  bool FWordCacheOn = true;
  TWordCache<TRuleCodes> FWordCache;
  struct TDictionaryWord {
    bool found;
    DictionaryEntry entry;
  };
  TWordCache<TDictionaryWord> FDictionaryCache;  // what FDictionary holds for recent words
  std::shared_ptr<const PronouncingDictionary> FDictionary;  // null: the letter rules alone
  std::shared_ptr<const UserWords> FUserWords;

  // The state of the call under way.
  CodeString* FCodes = nullptr;
  std::int32_t FWindow[4] = {};  // W0 is the current character, W1 to W3 look ahead
  const char* FReadPos = nullptr;
  const char* FTextEnd = nullptr;
  bool FUtf8 = false;
  TLatin1Text FPending{};  // the 8-bit characters of the last character read
  std::size_t FPendingNext = 0;
  bool FWordStart = false;  // the next code begins a word
  char FPause = 0;          // the punctuation whose pause is being emitted
  // What the word before says of the next one's part of speech, to choose between a
  // dictionary's readings ("the wind", "to wind"); none after anything but a word.
  enum class TCue : std::uint8_t { None, Noun, Verb };
  TCue FCue = TCue::None;
  static TCue CueOf(std::string_view letters);

  // Reader and dispatch.
  // Binds codes and text for one call; EndReading lets go of them.
  void StartReading(std::string_view text, CodeString & codes, TextEncoding encoding);
  void EndReading();
  std::int32_t ReadChar();
  void NextChar();
  static bool IsPauseChar(std::int32_t ch);
  void ReadPause();
  void ReadOther();
  void SpellChar(std::int32_t ch);
  // Numbers, money and ordinals.
  void ReadNumber();
  void ReadMoney();
  void SayWord(const char* notation);
  void SayNumber(std::int32_t n, bool ordinal);
  // Words.
  void ReadWord();
  // Says word as the title it abbreviates, before its full stop; false when it is none.
  bool ExpandTitle(const char* word, TCue cue);
  void SpellWord(const char* word);
  // A framed word by the dictionary when it has the word, else by the rules.
  void Pronounce(const char* word, TCue cue);
  std::optional<DictionaryEntry> FindInDictionary(std::string_view letters);
  // A framed word as the user gives it; false when it is none of theirs.
  bool SayUserWord(const char* word);
  void SayPhones(std::string_view phones);
  // The word-end pause that the rules give the closing blank of a framed word.
  void EndWord(const char* word);
  void TraceSource(const char* word, const char* source, std::string_view detail);
  // Rules and notation.
  // The codes of a framed word: kept from the last time, else by the rules.
  void WordToNotation(const char* word);
  void ApplyLetterRules(const char* word);
  int MatchRuleList(const char* text, int pos, const TRule* list);
  void TraceRule(const TRule& rule);
  void AddNotation(const char* notation);
  void AppendCode(int code, Stress stress = Stress::Unknown);

  friend class TNotationTest;
};

// The rule engine's context tests; they use no translator state.
bool LeftContextMatches(const char* context, const char* text, int place,
                        DiagnosticSink& sink = StandardErrorSink());
bool RightContextMatches(const char* context, const char* text, int place,
                         DiagnosticSink& sink = StandardErrorSink());
bool IsVowelLetter(int ch);
bool IsConsonantLetter(int ch);

// Formats one diagnostic line into a buffer of its own (nothing is allocated) and reports it.
[[gnu::format(printf, 3, 4)]] void Report(DiagnosticSink& sink, DiagnosticKind kind,
                                          const char* format, ...);

}  // namespace tellora
