#include "message.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "files/utf8.h"
#include "tellora/ssml.hpp"

namespace tellora::speechd {

namespace {

// The marks that the translator reads as pauses.
constexpr std::string_view kPauseMarks = "!,-.:;?";
// The pause between the words of a spelled text: PA4, 100 ms.
constexpr int kWordGap = 3;

struct TChar {
  std::string_view bytes;
  std::uint32_t cp;
};

// The first character of text; a byte that begins no valid UTF-8 sequence stands for itself.
TChar FirstChar(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0xC2   ? 1
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 1;
  if (length == 1 || text.size() < length) return {text.substr(0, 1), lead};
  std::uint32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return {text.substr(0, 1), lead};
    cp = (cp << 6) | (next & 0x3F);
  }
  const bool shortest = cp >= (length == 3 ? 0x800u : length == 4 ? 0x10000u : 0x80u);
  if (!shortest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return {text.substr(0, 1), lead};
  return {text.substr(0, length), cp};
}

// Takes the first character off text.
TChar TakeChar(std::string_view& text) {
  const TChar c = FirstChar(text);
  text.remove_prefix(c.bytes.size());
  return c;
}

bool IsDigit(std::uint32_t cp) { return cp >= '0' && cp <= '9'; }
// The letters of Latin-1, the characters the translator reads.
bool IsLetter(std::uint32_t cp) {
  return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
         (cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7);
}
bool IsBlank(std::uint32_t cp) { return cp == ' ' || (cp >= '\t' && cp <= '\r') || cp == 0xA0; }

enum class TCharClass {
  Word,  // read as part of a word or a number
  Blank,
  Mark,    // a pause
  Symbol,  // named, or left out when no punctuation is read
};

TCharClass Classify(std::uint32_t cp, std::uint32_t before, std::uint32_t after) {
  if (IsLetter(cp) || IsDigit(cp)) return TCharClass::Word;
  if (cp == '\'' && IsLetter(before) && IsLetter(after)) return TCharClass::Word;  // "don't"
  if (cp == '$' && IsDigit(after)) return TCharClass::Word;                        // an amount
  if (IsBlank(cp)) return TCharClass::Blank;
  if (cp < 0x80 && kPauseMarks.find(static_cast<char>(cp)) != std::string_view::npos)
    return TCharClass::Mark;
  return TCharClass::Symbol;
}

// How much of the message's text is read at a time.
constexpr std::size_t kStretchBytes = 256;
// Enough bytes for a character and the one after it: fewer are read only at the end of a part.
constexpr std::size_t kCharacterAndNext = 8;

bool IsOneCharacter(std::string_view text) {
  return !text.empty() && FirstChar(text).bytes.size() == text.size();
}

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

void TCodeBuilder::Text(std::uint32_t cp) {
  if (cp == '\n') {
    Translate(true);
    return;
  }
  AppendUtf8(FPending, cp);
  ++FPendingCharacters;
  Translate(false);
}

void TCodeBuilder::Spell(std::string_view character) {
  Flush();
  FTranslator.Spell(character, FPiece);
  Add(FPiece);
}

void TCodeBuilder::Pause(int allophone) {
  Flush();
  FCodes.push_back({static_cast<std::uint8_t>(allophone), false, 0});
  ++FCount;
}

std::size_t TCodeBuilder::Flush() {
  Translate(true);
  return FCount;
}

void TCodeBuilder::Add(const CodeString& codes) {
  FCodes.insert(FCodes.end(), codes.begin(), codes.end());
  FCount += codes.Size();
}

// A piece is cut from the first kPieceCharacters + 1 characters, so one taken from those gives
// what the whole line would. A piece of no text has no codes.
void TCodeBuilder::Translate(bool all) {
  while (FPendingCharacters > kPieceCharacters || (all && !FPending.empty())) {
    std::string_view rest = FPending;
    FTranslator.TranslatePiece(rest, FPiece, TextEncoding::Utf8);
    Add(FPiece);
    const auto taken = static_cast<std::ptrdiff_t>(FPending.size() - rest.size());
    FPendingCharacters -=
        static_cast<std::size_t>(std::count_if(FPending.begin(), FPending.begin() + taken,
                                               [](char byte) { return !IsContinuation(byte); }));
    FPending.erase(0, static_cast<std::size_t>(taken));
  }
}

TMessageBytes::TMessageBytes(std::string_view bytes) {
  for (const char byte : bytes) Append(byte);
}

TMessageBytes::~TMessageBytes() { std::free(FData); }

TMessageBytes::TMessageBytes(TMessageBytes&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)),
      FSize(std::exchange(other.FSize, 0)),
      FCapacity(std::exchange(other.FCapacity, 0)) {}

TMessageBytes& TMessageBytes::operator=(TMessageBytes&& other) noexcept {
  std::swap(FData, other.FData);
  std::swap(FSize, other.FSize);
  std::swap(FCapacity, other.FCapacity);
  return *this;
}

// realloc, unlike the growth of a standard container, need not copy: a block as large as a long
// message has pages of its own, which the system maps anew.
void TMessageBytes::Append(char byte) {
  if (FSize == FCapacity) {
    const std::size_t capacity = std::max<std::size_t>(4096, FCapacity * 2);
    void* grown = std::realloc(FData, capacity);
    if (grown == nullptr) throw std::bad_alloc();
    FData = static_cast<char*>(grown);
    FCapacity = capacity;
  }
  FData[FSize++] = byte;
}

void TMessageBytes::Truncate(std::size_t size) { FSize = std::min(FSize, size); }

void TMessageBytes::Erase(std::size_t at) {
  std::memmove(FData + at, FData + at + 1, FSize - at - 1);
  --FSize;
}

TMessage::TMessage(std::shared_ptr<Translator> translator, TMessageKind kind, TMessageBytes body,
                   const TSpeechSettings& settings)
    : FTranslator(std::move(translator)),
      FKind(kind),
      FBytes(std::move(body)),
      FBody(FBytes.View()),
      FSettings(settings),
      FOut(*FTranslator) {
  if (kind == TMessageKind::Text) FSsml.emplace(FBody);
}

bool TMessage::Next(std::vector<Code>& codes, std::vector<TMarkRun>& marks) {
  codes.clear();
  while (!FEnded && FOut.Codes().empty()) FEnded = !Step();
  marks.insert(marks.end(), FClosedRuns.begin(), FClosedRuns.end());
  FClosedRuns.clear();
  if (FOpenRun && (FEnded || FOpenRun->code < FOut.Count())) {
    marks.push_back(*FOpenRun);
    FOpenRun.reset();
  }
  codes.swap(FOut.Codes());
  return !codes.empty() || !FEnded;
}

void TMessage::ForEachMark(const TMarkRun& run,
                           const std::function<void(const std::string&)>& name) const {
  SsmlReader reader(std::string_view(FBody).substr(run.from, run.to - run.from));
  std::string text;
  for (SsmlReader::Part part; (part = reader.Read(text, kStretchBytes)) != SsmlReader::Part::End;) {
    if (part == SsmlReader::Part::Mark) name(reader.MarkName());
    text.clear();
  }
}

bool TMessage::Step() {
  switch (FKind) {
    case TMessageKind::Text: return StepText();
    case TMessageKind::Character: return StepCharacter();
    case TMessageKind::Key: return StepKey();
    case TMessageKind::SoundIcon: return false;
  }
  return false;
}

// A mark ends a part of the text: the characters on either side of it are read apart.
bool TMessage::StepText() {
  FText.erase(0, FTextNext);
  FTextNext = 0;
  const std::size_t from = FSsml->Offset();
  switch (FSsml->Read(FText, kStretchBytes)) {
    case SsmlReader::Part::Text: ReadCharacters(false); return true;
    case SsmlReader::Part::Mark:
      ReadCharacters(true);
      FOut.Flush();
      AddMark(from, FSsml->Offset());
      return true;
    case SsmlReader::Part::End: break;
  }
  ReadCharacters(true);
  FOut.Flush();
  return false;
}

bool TMessage::StepCharacter() {
  if (IsOneCharacter(FBody)) {
    FOut.Spell(FBody);
    return false;
  }
  FText.erase(0, FTextNext);
  FTextNext = 0;
  FText += std::string_view(FBody).substr(FBodyNext, kStretchBytes);
  FBodyNext = std::min(FBody.size(), FBodyNext + kStretchBytes);
  const bool ends = FBodyNext == FBody.size();
  ReadCharacters(ends);
  if (ends) FOut.Flush();
  return !ends;
}

// "shift_a", "control_alt_x", "kp-enter": the parts joined by '_' one after another, a part of
// one character by its name, a longer one as words with a blank after them.
bool TMessage::StepKey() {
  if (!FKeyWords.empty()) {
    for (std::size_t read = 0; read < kStretchBytes && !FKeyWords.empty();) {
      const TChar c = TakeChar(FKeyWords);
      FOut.Text(c.cp == '-' ? ' ' : c.cp);
      read += c.bytes.size();
    }
    if (FKeyWords.empty()) FOut.Text(' ');
    return true;
  }
  const std::string_view rest = std::string_view(FBody).substr(FBodyNext);
  if (rest.empty()) {
    FOut.Flush();
    return false;
  }
  const std::size_t end = std::min(rest.find('_'), rest.size());
  const std::string_view part = rest.substr(0, end);
  FBodyNext += std::min(rest.size(), end + 1);
  if (IsOneCharacter(part)) {
    FOut.Spell(part);
  } else if (part.empty()) {
    FOut.Text(' ');
  } else {
    FKeyWords = part;
  }
  return true;
}

void TMessage::ReadCharacters(bool partEnds) {
  std::string_view text = std::string_view(FText).substr(FTextNext);
  while (!text.empty() && (partEnds || text.size() >= kCharacterAndNext)) {
    const TChar c = TakeChar(text);
    if (FSettings.spelling) {
      SpellCharacter(c.bytes, c.cp);
    } else {
      ReadCharacter(c.bytes, c.cp, text.empty() ? ' ' : FirstChar(text).cp);
    }
  }
  FTextNext = FText.size() - text.size();
  if (!partEnds) return;
  FText.clear();
  FTextNext = 0;
  FBefore = ' ';
  FBlank = false;
}

// Marks between two characters of a word or a number ("3.5", "x-ray") are the translator's to
// read.
void TMessage::ReadCharacter(std::string_view bytes, std::uint32_t cp, std::uint32_t after) {
  switch (Classify(cp, FBefore, after)) {
    case TCharClass::Word: FOut.Text(cp); break;
    case TCharClass::Blank: FOut.Text(cp < 0x80 ? cp : ' '); break;
    case TCharClass::Mark: {
      const bool inWord = Classify(FBefore, ' ', ' ') == TCharClass::Word &&
                          Classify(after, ' ', ' ') == TCharClass::Word;
      if (FSettings.punctuation == TPunctuation::All && !inWord) FOut.Spell(bytes);
      FOut.Text(cp);
      break;
    }
    case TCharClass::Symbol:
      if (FSettings.punctuation == TPunctuation::None) {
        FOut.Text(' ');
      } else {
        FOut.Spell(bytes);
      }
      break;
  }
  FBefore = cp;
}

// Every character named; a run of blanks is a pause between words.
void TMessage::SpellCharacter(std::string_view bytes, std::uint32_t cp) {
  if (IsBlank(cp)) {
    FBlank = true;
    return;
  }
  if (FBlank && FOut.Flush() > 0) FOut.Pause(kWordGap);
  FBlank = false;
  FOut.Spell(bytes);
}

void TMessage::AddMark(std::size_t from, std::size_t to) {
  if (FOpenRun && FOpenRun->code == FOut.Count()) {
    FOpenRun->to = to;
    return;
  }
  if (FOpenRun) FClosedRuns.push_back(*FOpenRun);
  FOpenRun = TMarkRun{FOut.Count(), from, to};
}

}  // namespace tellora::speechd
