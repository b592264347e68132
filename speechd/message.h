#pragma once
// A message from speech-dispatcher as allophone codes: a text (SSML), a character, a key or a
// sound icon, read with the message's punctuation and spelling settings. It is read a stretch at
// a time while it is spoken, so that what the reading holds beside the message's own text stays
// the same however long the message is.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings.h"
#include "tellora/codes.hpp"
#include "tellora/ssml.hpp"
#include "tellora/translator.hpp"

namespace tellora::speechd {

// The bytes of a message as they are read. A large block grows in place (the system moves its
// pages rather than copying them), so that a message is held once, in about its own size, while
// it grows to any length.
class TMessageBytes {
 public:
  TMessageBytes() = default;
  explicit TMessageBytes(std::string_view bytes);
  ~TMessageBytes();
  TMessageBytes(TMessageBytes&& other) noexcept;
  TMessageBytes& operator=(TMessageBytes&& other) noexcept;

  // Throws std::bad_alloc when there is no room for one more.
  void Append(char byte);
  void Truncate(std::size_t size);
  void Erase(std::size_t at);  // the byte at
  std::string_view View() const { return {FData, FSize}; }

 private:
  char* FData = nullptr;
  std::size_t FSize = 0, FCapacity = 0;
};

enum class TMessageKind {
  Text,       // SSML
  Character,  // one character: its name
  Key,        // a key name such as "a", "shift_a", "kp-enter"
  SoundIcon,  // a sound's name; Tellora has no sounds, so it is silent
};

// Index marks with no code between them, one or many: all are reached once the first `code`
// codes have been heard. They stand in the message's text from `from` to `to`.
struct TMarkRun {
  std::size_t code;
  std::size_t from, to;
};

// Collects the codes of a message: text goes to the translator a piece at a time, as soon as a
// piece is whole; spelled characters and pauses go between them.
class TCodeBuilder {
 public:
  explicit TCodeBuilder(Translator& translator) : FTranslator(translator) {}

  // A character of text; a line ends at '\n'.
  void Text(std::uint32_t cp);
  void Spell(std::string_view character);
  void Pause(int allophone);
  // Translates the text held; gives the number of codes so far.
  std::size_t Flush();
  std::size_t Count() const { return FCount; }
  // The codes made and not yet taken.
  std::vector<Code>& Codes() { return FCodes; }

 private:
  Translator& FTranslator;
  std::string FPending;  // UTF-8: at most a piece and a character
  std::size_t FPendingCharacters = 0;
  std::vector<Code> FCodes;
  std::size_t FCount = 0;
  CodeString FPiece;

  void Add(const CodeString& codes);
  // Translates pieces of the text held: while it holds more than a piece, or all of it.
  void Translate(bool all);
};

class TMessage {
 public:
  TMessage(std::shared_ptr<Translator> translator, TMessageKind kind, TMessageBytes body,
           const TSpeechSettings& settings);
  TMessage(const TMessage&) = delete;
  TMessage& operator=(const TMessage&) = delete;

  // Replaces codes with the codes of the next stretch of the message, and appends to marks the
  // index marks that fall before them or, at the end, after the last. False once all is read.
  bool Next(std::vector<Code>& codes, std::vector<TMarkRun>& marks);
  // Calls name with the name of each mark of run, in order. It reads only the message's text,
  // so it may be called while another thread reads on.
  void ForEachMark(const TMarkRun& run, const std::function<void(const std::string&)>& name) const;

 private:
  const std::shared_ptr<Translator> FTranslator;
  const TMessageKind FKind;
  const TMessageBytes FBytes;
  const std::string_view FBody;
  const TSpeechSettings FSettings;
  TCodeBuilder FOut;
  bool FEnded = false;
  std::optional<TMarkRun> FOpenRun;   // the marks read since the last code
  std::vector<TMarkRun> FClosedRuns;  // runs with codes after them, not yet handed on
  // The text being read (a stretch of the message, resolved from its SSML) and the next of its
  // bytes, and what the reading of characters remembers.
  std::optional<SsmlReader> FSsml;
  std::size_t FBodyNext = 0;
  std::string FText;
  std::size_t FTextNext = 0;
  std::uint32_t FBefore = ' ';
  bool FBlank = false;
  std::string_view FKeyWords;  // what is left of a key's part that is read as words

  // Reads on a little; false once the message has been read to its end.
  bool Step();
  bool StepText();
  bool StepCharacter();
  bool StepKey();
  // Reads the characters of FText, all of them when the part of the text ends with them.
  void ReadCharacters(bool partEnds);
  void ReadCharacter(std::string_view bytes, std::uint32_t cp, std::uint32_t after);
  void SpellCharacter(std::string_view bytes, std::uint32_t cp);
  void AddMark(std::size_t from, std::size_t to);
};

}  // namespace tellora::speechd
